#include "QueryFiles.h"

#include <cstdint>
#include <map>
#include <utility>
#include <vector>

#include "Files.h"
#include "Messages.h"
#include "NameChecks.h"
#include "Output.h"
#include "QueryReader.h"

namespace corvenda {

int check_input_file(const std::string& path, std::uint64_t max_input_size) {
    std::uint64_t size = 0;
    std::string why;
    if (!files::regular_file_size(path, size, why)) {
        error(path + ": cannot be read: " + why);
        return exit_usage;
    }
    // The limit itself is allowed: with a maximum of 1000, a file of 1000 bytes passes and one of
    // 1001 is refused.
    if (size > max_input_size) {
        error(path + ": " + std::to_string(size) + " bytes, more than the " + std::to_string(max_input_size) +
              " of --max-input-size");
        return exit_usage;
    }
    return go_on;
}

int type_query_files(const Options& o, const Model& model, const PrepareStatement& prepare,
                     std::deque<TypedQueries>& files) {
    TypingOptions typing;
    typing.text_bytes = connection_char_bytes(o.charset);
    typing.prepare = prepare;
    // Query name -> the file and line of its first definition.
    std::map<std::string, std::pair<std::string, int>> defined;
    for (const std::string& path : o.generation.queries) {
        if (!ends_with(path, ".sql")) {
            error(path + ": a query file (--queries) is a *.sql file");
            return exit_usage;
        }
        if (check_input_file(path, o.max_input_size) != go_on) return exit_usage;
        // Read as INPUT is: a symbolic link is followed.
        const std::string text = read_file(path);
        files.emplace_back();
        TypedQueries& typed = files.back();
        std::vector<QueryProblem> problems;
        typed.file = type_query_text(text, path, model, typing, problems);
        // The file's name is the name of its two files and stands in their
        // #include line and guard, as a table's.
        Table stand_in;
        stand_in.name = typed.file.name;
        std::string name_problem = placement_problem(stand_in);
        if (name_problem.empty()) name_problem = identifier_problem(stand_in.name);
        if (name_problem.empty()) name_problem = include_problem(stand_in.name);
        if (!name_problem.empty())
            typed.problems += "error: " + path + ": the name " + printable_name(stand_in.name) +
                              " of the query file cannot be used: " + name_problem + "\n";
        for (const QueryProblem& p : problems)
            if (p.warning) warning(problem_text(path, p));
            else typed.problems += "error: " + problem_text(path, p) + "\n";
        for (const tavrin::Query& q : typed.file.queries) {
            const auto first = defined.emplace(q.name, std::make_pair(path, q.line));
            if (!first.second && first.first->second.first != path)
                typed.problems += "error: " + path + ":" + std::to_string(q.line) + ":1: the query " + q.name +
                                  " is defined in " + first.first->second.first + " too, on line " +
                                  std::to_string(first.first->second.second) +
                                  "; the functions of both would have one name\n";
        }
    }
    return go_on;
}

}  // namespace corvenda
