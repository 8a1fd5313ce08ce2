/*
 * Decides where each table's file goes in the output tree and gets it there by way of a staging
 * directory. Names are vetted first: placement_problem looks at one table by itself, while
 * Collisions compares it with the tables accepted before it. StagingRoot then makes the staging
 * directory and its folders, and settle_file takes each finished file from there, comparing it
 * with the tree before place_file renames it into place. When the output root does not exist yet,
 * files stay in staging and become_root renames the whole directory instead. Paths are joined by
 * plain concatenation, so roots and staging paths must end with a separator and relative paths
 * must not begin with one.
 */
#include "Output.h"

#include <cstdio>
#include <map>
#include <utility>

#include "NameChecks.h"
#include "Platform.h"
#include "Record.h"
#include "interface/FileNames.h"

namespace corvenda {

const char* const staging_prefix = ".corvenda-";

namespace {

bool is_separator(char c) { return c == '/' || c == '\\'; }

// A text shorter than `start` compares unequal, so no length check is needed before the call.
bool starts_with(const std::string& text, const std::string& start) { return text.compare(0, start.size(), start) == 0; }

// The components of a folder, as the plug-in makes its directories: "/" and
// "\" both separate, empty components and "." name the directory itself.
std::vector<std::string> folder_components(const std::string& folder) {
    // ".." is kept as a component, so that placement_problem can refuse it.
    std::vector<std::string> components;
    std::string piece;
    // The loop runs one step past the end so that the last component is stored too: "a//./b" gives
    // "a" and "b".
    for (std::size_t i = 0; i <= folder.size(); ++i) {
        if (i == folder.size() || is_separator(folder[i])) {
            if (!piece.empty() && piece != ".") components.push_back(piece);
            piece.clear();
        } else {
            piece += folder[i];
        }
    }
    return components;
}

// The longest file name most file systems take (NAME_MAX, and the 255
// characters of NTFS), less room for the ".partial" that --keep-partial adds.
constexpr std::size_t longest_name = 255 - 8;

}  // namespace

std::string same_file_key(const std::string& relative) {
#if defined(_WIN32)
    std::string key = relative;
    for (char& c : key)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return key;
#else
    return relative;
#endif
}

// Empty components drop out, so a leading separator vanishes and the result is relative: folder
// "/x//y" and name "t" give "x/y/t.c" where the separator is "/". A ".." would pass through
// unchanged, which is why placement_problem has to be asked as well.
std::string relative_file(const Table& table, const std::string& extension) {
    const char separator = platform::path_separator();
    std::string path;
    for (const std::string& component : folder_components(table.folder)) path += component + separator;
    return path + table.name + extension;
}

// Returns the first problem found. The name is checked before the folder, and the checks for zero
// bytes come before the folder is split and its components are judged.
std::string placement_problem(const Table& table) {
    const std::string& name = table.name;
    if (name.empty()) return "the table has no name";
    if (name == "." || name == "..") return "the name " + name + " names no file";
    for (const char c : name) {
        // Both separators are refused on every platform, because the rest of this code would split
        // the path at either one.
        if (is_separator(c)) return "the name holds a directory separator";
        if (c == '\0') return "the name holds a zero byte";
    }
    if (table.folder.find('\0') != std::string::npos) return "the folder holds a zero byte";
    // The 2 is the length of ".c". A name may thus have 245 bytes: with ".c" that makes 247, and
    // with ".partial" 255.
    if (name.size() + 2 > longest_name) return "the name is too long for a file name";
    std::vector<std::string> parts = folder_components(table.folder);
    for (const std::string& component : parts) {
        if (component == "..") return "the folder " + table.folder + " leads out of the output root";
        if (component.size() > longest_name) return "the folder " + table.folder + " has a component too long for a file name";
        // Refused at any depth of the folder, whereas a table's own name is refused below only
        // when its file would lie directly in the output root.
        if (starts_with(component, staging_prefix))
            return "the folder " + table.folder + " begins with " + staging_prefix + ", which is kept for staging";
    }
    // Only the first component can clash with the record, which lies at the top of the tree; the
    // same name deeper down is allowed.
    if (!parts.empty() && parts[0] == record_name)
        return "the folder " + table.folder + " begins with " + record_name + ", the record of the output tree";
    if (parts.empty() && starts_with(name, staging_prefix))
        return std::string("the name begins with ") + staging_prefix + ", which is kept for staging";
#if defined(_WIN32)
    if (tavrin::is_device_name(name)) return "the name " + name + " is a device name on Windows";
    if (tavrin::is_unkept_on_windows(name)) return "the name ends in a dot or a space, which Windows drops";
    for (const std::string& component : parts)
        if (tavrin::is_unkept_on_windows(component))
            return "the folder " + table.folder + " has the component " + component + ", which Windows does not keep";
#endif
    return "";
}

// Does all its checks before it stores anything, so a table that is refused leaves no trace and
// later tables are not compared with it. The maps keep the address of `table`, which must
// therefore stay valid as long as this object is used.
std::string Collisions::add(const Table& table, const std::string& relative, std::size_t number) {
    const auto both = [&](const std::pair<const Table*, std::size_t>& other) {
        return "tables " + printable_name(other.first->name) + " (number " + std::to_string(other.second + 1) +
               ") and " + printable_name(table.name) + " (number " + std::to_string(number + 1) + ")";
    };
    // Cuts two characters, so `relative` must end in an extension of that length: "x/t.c" gives
    // the stem "x/t", to which each suffix is then added.
    const std::string stem = relative.substr(0, relative.size() - 2);
    std::vector<std::string> files, folders;
    for (const std::string& suffix : suffixes_) files.push_back(stem + suffix);
    // Collects each folder on the way to the file: "a/b/t" gives "a" and "a/b".
    for (std::size_t k = 0; k < stem.size(); ++k)
        if (is_separator(stem[k])) folders.push_back(stem.substr(0, k));
    for (const std::string& file : files) {
        const std::string key = same_file_key(file);
        const auto same = files_.find(key);
        if (same != files_.end()) return both(same->second) + " would both be written to " + output_ + file;
        const auto folder = folders_.find(key);
        if (folder != folders_.end())
            return both(folder->second) + " would make " + output_ + file + " both a file and a folder";
    }
    // Folders are looked up among the files only, since two tables may well share a folder. A
    // table stored as "a.c" clashes here with a later one whose folder is "a.c".
    for (const std::string& folder : folders) {
        const auto file = files_.find(same_file_key(folder));
        if (file != files_.end())
            return both(file->second) + " would make " + output_ + folder + " both a file and a folder";
    }
    for (const std::string& file : files) files_.emplace(same_file_key(file), std::make_pair(&table, number));
    // emplace does nothing when the key is there already, so a shared folder stays with the first
    // table that used it, and messages name that one.
    for (const std::string& folder : folders) folders_.emplace(same_file_key(folder), std::make_pair(&table, number));
    return "";
}

std::vector<std::string> find_collisions(const std::vector<const Table*>& tables, const std::vector<std::string>& relative,
                                         const std::vector<bool>& left_out, const std::string& output,
                                         const std::vector<std::string>& suffixes) {
    Collisions collisions(output, suffixes);
    std::vector<std::string> messages;
    // `relative` and `left_out` run parallel to `tables`. The index counts the tables left out
    // too, so the numbers in the messages match positions in the full list.
    for (std::size_t i = 0; i < tables.size(); ++i) {
        if (left_out[i]) continue;
        const std::string message = collisions.add(*tables[i], relative[i], i);
        if (!message.empty()) messages.push_back(message);
    }
    return messages;
}

// Compares what comes before the date line and what comes after it, leaving out the line itself.
// Dates of different lengths do not matter, because the tails are measured from the end of that
// line.
bool same_apart_from_date(const std::string& a, const std::string& b) {
    static const std::string date_line = "\n * Creation Date:";
    // The banner is the first few lines: look no further.
    const std::size_t banner = 1024;
    const std::size_t at_a = a.substr(0, banner).find(date_line);
    const std::size_t at_b = b.substr(0, banner).find(date_line);
    // Without a date line in both banners there is nothing to leave out, and the texts must be
    // equal as a whole.
    if (at_a == std::string::npos || at_b == std::string::npos) return a == b;
    // The match begins with the newline before the date line, so the search for the end of that
    // line has to start one character later.
    const std::size_t end_a = a.find('\n', at_a + 1);
    const std::size_t end_b = b.find('\n', at_b + 1);
    if (end_a == std::string::npos || end_b == std::string::npos) return a == b;
    return at_a == at_b && a.compare(0, at_a, b, 0, at_b) == 0 &&
           a.size() - end_a == b.size() - end_b && a.compare(end_a, std::string::npos, b, end_b, std::string::npos) == 0;
}

// Works backwards from the end: "out/gen/" gives the name "gen", the root "out/gen" and the parent
// "out/", while "gen/" gives an empty parent. A bare drive such as "C:" is refused too. On false,
// `root` and `parent` are left as they were.
bool split_root(const std::string& output, std::string& root, std::string& parent) {
    std::size_t end = output.size();
    while (end > 0 && is_separator(output[end - 1])) --end;
    std::size_t start = end;
    while (start > 0 && !is_separator(output[start - 1])) --start;
    const std::string name = output.substr(start, end - start);
    if (name.empty() || name == "." || name == ".." || (name.size() == 2 && name[1] == ':')) return false;
    root = output.substr(0, end);
    parent = output.substr(0, start);
    return true;
}

void remove_abandoned_staging(const std::string& directory) {
    files::remove_abandoned(directory.empty() ? "" : directory.substr(0, directory.size() - 1), staging_prefix);
}

StagingRoot::StagingRoot(const std::string& parent) {
    // The parent and the directories above it, as the user named them.
    std::string why;
    // "\\server\share" is no directory to make: begin after it.
    const bool network = parent.size() >= 2 && is_separator(parent[0]) && is_separator(parent[1]);
    // Counts separators so that the server and the share are skipped. In "\\server\share\dir\" the
    // second, third and fourth separators are counted, as the loop starts at index 1, and only the
    // fourth exceeds 3: the first prefix tried is "\\server\share\dir".
    int separators = 0;
    for (std::size_t i = 1; i < parent.size(); ++i) {
        if (!is_separator(parent[i])) continue;
        if (++separators <= (network ? 3 : 0) || is_separator(parent[i - 1])) continue;
        const std::string prefix = parent.substr(0, i);
        if (prefix.size() == 2 && prefix[1] == ':') continue;  // a drive
        const files::Kind kind = files::kind_of(prefix);
        // A link is accepted here because the user named this path; place_file refuses links below
        // the root.
        if (kind == files::Kind::directory || kind == files::Kind::link) continue;
        if (!files::make_directory(prefix, why))
            throw OutputError("cannot create the directory " + prefix + ": " + why, prefix, why);
    }
    // Comes after the loop, when the parent exists, and before this run adds its own staging
    // directory.
    remove_abandoned_staging(parent);
    const std::string directory = parent.empty() ? "." : parent.substr(0, parent.size() - 1);
    const std::string made = lock_.create(parent, staging_prefix, why);
    if (made.empty())
        throw OutputError("cannot create a staging directory in " + directory + ": " + why, directory, why);
    path_ = made + platform::path_separator();
}

StagingRoot::~StagingRoot() {
    // After a successful become_root the directory is the output root itself and has to stay.
    if (!moved_) lock_.remove();
}

void StagingRoot::hold_tree(const std::string& root) {
    std::string why;
    if (!tree_.hold(root, why)) throw OutputError("cannot lock the output directory " + root + ": " + why, "", why);
}

bool StagingRoot::become_root(const std::string& root) {
    // make_folders records a parent before its children, so going backwards removes "a/b" before
    // "a", which could not be empty otherwise.
    for (auto folder = folders_.rbegin(); folder != folders_.rend(); ++folder)
        files::remove_empty_directory(path_ + *folder);
    std::string why;
    // The mark is what lets a later run take a directory for abandoned staging, so it comes off
    // before the directory becomes the user's output.
    lock_.unmark();
    const std::string directory = path_.substr(0, path_.size() - 1);
    // The permissions are set before the move, so the root never appears with those of a staging
    // directory. If setting them fails, no move is tried.
    moved_ = files::give_plain_directory_mode(directory, why) && files::move_to_new(directory, root, why);
    if (moved_) return true;
    // Marked again, in case the run is killed while it places the files one
    // by one; they go in under the lock of the root another run has made.
    // Without a root (the move failed otherwise) they fail as they go.
    lock_.mark();
    tree_.hold(root, why);
    return false;
}

bool StagingRoot::make_folders(const std::vector<std::string>& relative_files, std::string& why) {
    for (const std::string& relative : relative_files) {
        // Takes the prefix at each separator from left to right, so "x/y/t.c" makes "x" and then
        // "x/y". A folder that exists already is skipped, and so is recorded in `folders_` only
        // once.
        for (std::size_t i = 0; i < relative.size(); ++i) {
            if (!is_separator(relative[i])) continue;
            const std::string folder = path_ + relative.substr(0, i);
            if (files::kind_of(folder) == files::Kind::directory) continue;
            std::string reason;
            if (!files::make_directory(folder, reason)) {
                why = "cannot create the directory " + folder + ": " + reason;
                return false;
            }
            folders_.push_back(relative.substr(0, i));
        }
    }
    return true;
}

bool compare_with_tree(const std::string& staged, const std::string& target, Change& change, std::string& why) {
    switch (files::kind_of(target)) {
        case files::Kind::missing:
            change = Change::created;
            return true;
        case files::Kind::directory:
            why = target + " is a directory";
            return false;
        case files::Kind::regular: {
            std::string fresh, old, unused;
            if (!files::read_regular_file(staged, fresh, why)) {
                why = "cannot read the staged file " + staged + ": " + why;
                return false;
            }
            // A target that cannot be read counts as changed, and its reason is dropped: it is to
            // be replaced by a rename, which does not need its text.
            change = files::read_regular_file(target, old, unused) && same_apart_from_date(old, fresh)
                         ? Change::unchanged
                         : Change::changed;
            return true;
        }
        default:
            // A link, a FIFO, a device: replaced, never opened.
            change = Change::changed;
            return true;
    }
}

// Checks the folders from the root downwards, one component at a time, before the file is touched.
// The staged file stays where it is on failure; settle_file removes it.
bool place_file(const std::string& staged, const std::string& root, const std::string& relative, std::string& why) {
    for (std::size_t i = 0; i < relative.size(); ++i) {
        if (!is_separator(relative[i])) continue;
        const std::string folder = root + relative.substr(0, i);
        switch (files::kind_of(folder)) {
            case files::Kind::directory:
                continue;
            case files::Kind::missing:
                if (files::make_directory(folder, why)) continue;
                why = "cannot create the directory " + folder + ": " + why;
                return false;
            case files::Kind::link:
                why = folder + " is a symbolic link, which is not followed";
                return false;
            default:
                why = folder + " is not a directory";
                return false;
        }
    }
    const std::string target = root + relative;
    if (files::replace(staged, target, why)) return true;
    why = "cannot move the file into place as " + target + ": " + why;
    return false;
}

std::string why_not_creatable(const std::string& path) {
    // Mode "wb" would empty a file that exists, so this is only for a path where nothing is;
    // settle_file asks first whether the file is missing.
    std::FILE* file = std::fopen(path.c_str(), "wb");
    // The reason is fetched straight after the failed call, before another call can replace it.
    if (file == nullptr) return files::last_reason();
    std::fclose(file);
    files::remove_file(path);
    return "";
}

// `result` starts as `failed`, so the early returns need only fill in the error. A kind is set at
// the end, once the file is left in staging, placed, or found to need no placing.
Settled settle_file(const std::string& staging, const std::string& root, const std::string& relative, bool generated,
                    const Settling& how) {
    Settled result;
    const std::string staged = staging + relative;
    if (!generated) {
        if (files::kind_of(staged) == files::Kind::missing) {
            // The probe is made in staging, but the message names the file's place under the root,
            // the path the user knows. When the probe succeeds, `error` stays empty and the
            // plug-in's own message has to do.
            const std::string why = why_not_creatable(staged);
            if (!why.empty()) result.error = "cannot create " + root + relative + ": " + why;
        } else if (how.keep_partial && !how.check) {
            const std::string partial = relative + ".partial";
            std::string why;
            if (how.becomes_root) {
                // Renamed within staging, so that the partial text moves along when the whole
                // directory becomes the root.
                result.note = files::replace(staged, staging + partial, why);
                if (result.note) result.left = partial;
                else why = "cannot move the file into place as " + root + partial + ": " + why;
            } else {
                result.note = place_file(staged, root, partial, why);
            }
            result.error = result.note ? "what was written is kept in " + root + partial : why;
        }
        // Clears away partial text that was not kept; after a successful rename nothing is left
        // under this name.
        files::remove_file(staged);
        return result;
    }
    Change change = Change::created;
    if (how.becomes_root) {
        // There is no tree to compare with yet, so `change` keeps its initial value and the file
        // is reported as created.
        result.left = relative;
    } else if (!compare_with_tree(staged, root + relative, change, result.error)) {
        files::remove_file(staged);
        return result;
    } else if (change == Change::unchanged || how.check) {
        // The staged copy goes, and the file in the tree keeps its old creation date. With
        // `how.check` the difference is still reported through `kind`, though nothing is moved.
        files::remove_file(staged);
    } else if (!place_file(staged, root, relative, result.error)) {
        files::remove_file(staged);
        return result;
    }
    result.kind = change == Change::unchanged ? Settled::unchanged
                  : change == Change::changed ? Settled::changed
                                              : Settled::created;
    return result;
}

}  // namespace corvenda
