// The DDL reader: the tables of the CREATE TABLE statements of a MySQL or
// MariaDB script, as mysqldump --no-data writes it or as people write it by
// hand, with the keys that ALTER TABLE and CREATE INDEX add to them.  Every
// other statement is passed over.
#pragma once

#include <string>

#include "Model.h"
#include "TypeMap.h"

namespace corvenda {

// The tables of `text`; `file_name` only names the input in messages.
// ReadError for a statement that cannot be read.  Texts are sized for a
// program that connects with `text_charset` (see connection_char_bytes in TypeMap.h),
// which must be one that a connection can use; std::invalid_argument
// otherwise.  `listener`, when given, is told of the tables as they are
// read.
Model read_ddl(const std::string& text, const std::string& file_name,
               const std::string& text_charset = default_text_charset, ModelListener* listener = nullptr);
Model read_ddl_file(const std::string& path, const std::string& text_charset = default_text_charset,
                    ModelListener* listener = nullptr);

// Reads a column type written as in DDL or as information_schema COLUMN_TYPE
// shows it ("decimal(20,4) unsigned", "enum('a','b')").  ReadError when it
// is no column type.
SqlType parse_column_type(const std::string& text);

}  // namespace corvenda
