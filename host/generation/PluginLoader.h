// The generators that write the tables' files: the plug-in, loaded at run
// time as the real host loads it (dlopen, LoadLibraryA), or the extended
// form built into corvenda-gen.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include <memory>

#include "host/generation/Host.h"
#include "host/Options.h"
#include "generate/Extended/TavrinExtended.h"

namespace corvenda {

// The plug-in named by --plugin; else the first that loads of the one beside
// the program and the one in ../lib/corvenda/ from there (where an installed
// corvenda keeps it).  Its registGenerate; null, with the places tried told,
// when none loads or it has no registGenerate, with what went wrong in
// `problem`.
RegistGenerateFunction load_plugin(const std::string& named, std::string& problem);

// The generator of one worker: the plug-in's, which lives as long as the
// process (the plug-in offers no way to destroy it), or the extended form's,
// which the worker's holder owns and which writes the query files too (the
// plug-in never sees a query).
struct Generators {
    tavrin::IGenerate* plugin = nullptr;
    std::unique_ptr<tavrin::ExtendedGenerate> extended;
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
