// The texts of a table for a file in Chinese.  The plug-in writes its fixed
// Chinese text in GBK, and the real host hands it its strings in the
// system's code page (936, GBK, on a Chinese Windows).  corvenda-gen reads
// UTF-8, and a file in Chinese would hold both: so it hands the plug-in the
// comment texts in GB18030, of which GBK is a part and which holds every
// character; the file is then GB18030 throughout.
//
// What goes into comments only is converted: the table's comment, the
// columns' comments and type texts (the ENUM values).  Names are not: a
// table's name is its name in the SQL text, in C identifiers and in the
// file's name, which stay UTF-8 (so a file in Chinese of a table whose name
// is not ASCII holds both, and is warned about).
#pragma once

#include <string>

#include "Model.h"
#include "generate/Extended/Queries.h"

namespace corvenda {

// `text`, a comment for a file in Chinese, in GB18030, as the plug-in's
// comment escaping leaves it whole: a bidirectional control is written as
// its code point ("U+202E", as the plug-in would write it in UTF-8, where it
// knows it), and so is a character whose GB18030 bytes the plug-in would
// take for one, or for a backslash before a line end (it has the byte 0x5C
// and only spaces or tabs follow it up to the line end or the end of the
// text).  False when `text` is not UTF-8, or cannot be converted.
bool gb18030_comment(const std::string& text, std::string& out);

// The comments and type texts of `table` in GB18030 (gb18030_comment), and
// a warning added to `warnings` for a text that is not UTF-8 (passed as it
// is) and for a table name that is not ASCII.
void to_chinese_text(Table& table, std::string& warnings);

// The comments of a query file's code in GB18030 alike: each query's
// comment lines and the statement shown over its function, and where each
// value comes from.  The statement sent (its pieces) stays UTF-8: the
// generated file writes its bytes beyond ASCII as octal escapes.
void to_chinese_text(tavrin::QueryFile& file, std::string& warnings);

}  // namespace corvenda
