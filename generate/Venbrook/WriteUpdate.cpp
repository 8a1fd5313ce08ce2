#include "TavrinCode.h"

namespace tavrin {

int TavrinCode::write_update(ITable*) { return 0; }
int TavrinCode::count_update_columns(IColumn*) { return 0; }
int TavrinCode::update_set_item(IColumn*) { return 0; }
int TavrinCode::key_where_item(IColumn*) { return 0; }
int TavrinCode::update_set_bind(IColumn*) { return 0; }
int TavrinCode::key_param_bind(IColumn*) { return 0; }

}  // namespace tavrin
