#include "TavrinCode.h"

namespace tavrin {

int TavrinCode::write_insert(ITable*) { return 0; }
int TavrinCode::insert_column_list(IColumn*) { return 0; }
int TavrinCode::insert_param_bind(IColumn*) { return 0; }

}  // namespace tavrin
