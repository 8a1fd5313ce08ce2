#include "host/generation/PluginLoader.h"

#include <cstring>
#include <string>

#include "host/generation/ChineseText.h"
#include "host/Platform.h"
#include "generate/Extended/TavrinExtended.h"

namespace corvenda {

RegistGenerateFunction load_plugin(const std::string& named, std::string& problem) {
    namespace platform = corvenda::platform;
    const auto error = [&problem](const std::string& message) { problem = message; };
    std::string why, plugin;
    void* library = nullptr;
    if (!named.empty()) {
        plugin = named;
        library = platform::load_library(plugin, why);
        if (library == nullptr) {
            error("cannot load the plug-in " + plugin + ": " + why);
            return nullptr;
        }
    } else {
        const char separator = platform::path_separator();
        const std::string beside = platform::executable_directory();
        std::string parent = beside.substr(0, beside.empty() ? 0 : beside.size() - 1);
        const std::size_t cut = parent.find_last_of(separator == '/' ? "/" : "/\\");
        parent = cut == std::string::npos ? beside + ".." + separator : parent.substr(0, cut + 1);
        const std::string file = platform::plugin_file_name();
        std::string tried;
        for (const std::string& dir : {beside, parent + "lib" + separator + "corvenda" + separator}) {
            plugin = dir + file;
            library = platform::load_library(plugin, why);
            if (library != nullptr) break;
            tried += "\n  " + plugin + ": " + why;
        }
        if (library == nullptr) {
            error("cannot load the plug-in " + file + ", looked for beside corvenda-gen and in ../lib/corvenda/:" +
                  tried + "\n--plugin PATH names the plug-in to load");
            return nullptr;
        }
    }
    void* entry = platform::find_function(library, "registGenerate");
    if (entry == nullptr) {
        error("the plug-in " + plugin + " has no function registGenerate");
        return nullptr;
    }
    RegistGenerateFunction regist = nullptr;
    static_assert(sizeof(regist) == sizeof(entry), "function and data pointers differ in size");
    std::memcpy(&regist, &entry, sizeof(regist));
    return regist;
}

GeneratorFactory generator_factory(const GenerationOptions& o, std::vector<std::string>& suffixes,
                                   std::string& problem) {
    // The extended form is built in: it needs the columns' NULL and default
    // flags, which only corvenda-gen hands out.  It writes <table>.h beside
    // <table>.c.
    if (o.extended) {
        suffixes = {".h", ".c"};
        tavrin::Provenance provenance;
        provenance.version = o.version;
        provenance.input_file = o.input_file;
        provenance.database = o.database;
        provenance.server = o.server;
        provenance.options = "--extended";
        if (!o.text_charset.empty()) provenance.options += " --charset " + o.text_charset;
        if (o.skip_unsupported) provenance.options += " --skip-unsupported";
        return [provenance](corvenda::HostContext* host) {
            tavrin::Provenance told = provenance;
            // In the file's one encoding, as the comments (a name that is not
            // UTF-8 stays as it is).
            if (host->language() == "Chinese")
                for (std::string* text : {&told.input_file, &told.database, &told.server}) {
                    std::string converted;
                    if (corvenda::gb18030_comment(*text, converted)) text->swap(converted);
                }
            Generators made;
            made.extended.reset(new tavrin::ExtendedGenerate(host, told));
            return made;
        };
    }
    suffixes = {".c"};
    RegistGenerateFunction regist = load_plugin(o.plugin, problem);
    if (regist == nullptr) return nullptr;
    return [regist](corvenda::HostContext* host) {
        Generators made;
        made.plugin = regist(host);
        return made;
    };
}

}  // namespace corvenda
