// The JSON model, corvenda-gen's own format: one key per host operation.
#pragma once

#include <string>

#include "Model.h"

namespace corvenda {

// The tables of a JSON model; `file_name` only names the input in messages.
// ReadError for a model that cannot be read.
Model parse_json_model(const std::string& text, const std::string& file_name);
Model read_json_model(const std::string& path);

// The model as JSON, in the form parse_json_model reads.
std::string to_json(const Model& model);

}  // namespace corvenda
