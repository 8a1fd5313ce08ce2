// The generators that write the tables' files: the plug-in, loaded at run
// time as the real host loads it (dlopen, LoadLibraryA), or the extended
// form built into corvenda-gen.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "Host.h"
#include "generate/Extended/Queries.h"
#include "Options.h"

namespace corvenda {

// The plug-in named by --plugin; else the first that loads of the one beside
// the program and the one in ../lib/corvenda/ from there (where an installed
// corvenda keeps it).  Its registGenerate; null, with the places tried told,
// when none loads or it has no registGenerate, with what went wrong in
// `problem`.
RegistGenerateFunction load_plugin(const std::string& named, std::string& problem);

// The generators of one worker: the tables', and the query files' (only the
// extended form has one; the plug-in never sees a query).
struct Generators {
    tavrin::IGenerate* tables = nullptr;
    tavrin::IQueryGenerate* queries = nullptr;
};

// Makes the generators registered with `host`: the plug-in's, or the
// built-in extended form's.
using GeneratorFactory = std::function<Generators(HostContext* host)>;

// What makes the generators of the form the options ask for, with the
// suffixes of the files of a table; null, with `problem`, when the plug-in
// cannot be loaded.
GeneratorFactory generator_factory(const GenerationOptions& o, std::vector<std::string>& suffixes,
                                   std::string& problem);

}  // namespace corvenda
