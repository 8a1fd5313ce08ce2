#include "TavrinCode.h"

namespace tavrin {

int TavrinCode::write_query(ITable*) { return 0; }
int TavrinCode::query_row_assign(IColumn*) { return 0; }

}  // namespace tavrin
