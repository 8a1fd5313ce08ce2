#include "TavrinExtended.h"

namespace tavrin {

// The emitter of a query file follows the extended form's sessions.
int TavrinExtended::generate_query_files(const QueryFile& file) {
    host->report_error("the code of query files is not written yet", file.name.c_str(), __FILE__, __LINE__);
    return -1;
}

}  // namespace tavrin
