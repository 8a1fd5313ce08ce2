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

// `listener`, when given, is told of the tables as they are read; should
// the quick reading decline the input after all, it is told to start over,
// and the model is read again.

Model read_json_model(const std::string& path, ModelListener* listener = nullptr);

// The same reading through a whole document: the same model or the same
// ReadError for every text, at several times the memory.
Model parse_json_document(const std::string& text, const std::string& file_name);

// The model as JSON, in the form parse_json_model reads.
std::string to_json(const Model& model);

}  // namespace corvenda
