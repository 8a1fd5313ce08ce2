// The JSON model, corvenda-gen's own format: one key per host operation.
#pragma once

#include <string>

#include "Model.h"

namespace corvenda {

// The tables of a JSON model; `file_name` only names the input in messages.
// ReadError for a model that cannot be read.  A well-formed model is read
// as the parser goes, so that the tables are the only copy in memory (a
// file is read in pieces); a faulty one is read again as a whole document
// (parse_json_document) to tell what is wrong and where.
Model parse_json_model(const std::string& text, const std::string& file_name);

// What a caller does with a model while it is read: each table as soon as
// it is read whole (the table keeps its place in the model, and may be
// changed), the language when it is read; and, when the reading declines
// the input after all, a fresh start: the model is then read again and
// only returned.
class ModelListener {
public:
    virtual ~ModelListener() = default;
    virtual void language_read(const std::string& language) = 0;
    virtual void table_read(Table& table) = 0;
    virtual void read_again() = 0;
};

Model read_json_model(const std::string& path, ModelListener* listener = nullptr);

// The same reading through a whole document: the same model or the same
// ReadError for every text, at several times the memory.
Model parse_json_document(const std::string& text, const std::string& file_name);

// The model as JSON, in the form parse_json_model reads.
std::string to_json(const Model& model);

}  // namespace corvenda
