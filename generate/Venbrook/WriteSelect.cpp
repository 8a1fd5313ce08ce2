#include "TavrinCode.h"

namespace tavrin {

int TavrinCode::write_select(ITable*) { return 0; }
int TavrinCode::select_column_list(IColumn*) { return 0; }
int TavrinCode::select_result_bind(IColumn*) { return 0; }
int TavrinCode::select_result_terminate(IColumn*) { return 0; }

}  // namespace tavrin
