// The base of every generator: the host it serves, the output stream of the
// current table, the name width of the current table, the helpers that
// place the output file and turn raw names into C identifiers, and the line
// writer.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "../interface/IColumn.h"
#include "../interface/IHost.h"
#include "../interface/ITable.h"

#if defined(__GNUC__)
#define TAVRIN_PRINTF(format_index, first_arg) __attribute__((format(printf, format_index, first_arg)))
#else
#define TAVRIN_PRINTF(format_index, first_arg)
#endif

namespace tavrin {

class TavrinBase {
public:
    explicit TavrinBase(IHost* host) : host(host) {}

    // Name-width pre-pass: name_width becomes the byte length of the longest
    // raw column name.  0 when the walk succeeded, -1 when for_column failed.
    int compute_name_width(ITable* table);
    int track_name_width(IColumn* column);

    // Places and opens <output_dir><folder>\<name>.c into `out`, creating the
    // directories on the way.  0 when `out` holds the new file, -1 otherwise.
    int open_output_file(ITable* table);
    // The same for <name><extension>, e.g. ".h".
    int open_output_file(ITable* table, const char* extension);
    // The same for the table `name` in `folder`.
    int open_output_file(const std::string& name, const std::string& folder, const char* extension);

    // Creates every missing directory named before a separator ("\" or "/")
    // in `path`.  Roots that cannot be directories are passed over: the empty
    // prefix of an absolute path, a bare drive ("C:"), and the server and
    // share of a network path ("\\srv\share\").  0 on success, -1 at the
    // first directory that could neither be found nor created.
    int make_directories(const std::string& path);

    // The C identifier of a raw table or column name: user_info -> UserInfo,
    // as in ST_UserInfo and insert_UserInfo.  The one rule for these names:
    // corvenda-gen names the functions in its messages with it too.
    static std::string member_name(const std::string& name);
    // The non-empty pieces of `text` between occurrences of `separator`;
    // empty when the separator never occurs.
    static std::vector<std::string> split(const std::string& text, const std::string& separator);
    // The word in lower case with its first letter in upper case.
    static std::string capitalize(const std::string& word);

    // The line writer (Writing.cpp).  Writes `count` spaces to `out` (none
    // for 0 or less).
    void write_spaces(int count);
    // Writes a fixed text to `out` unchanged: a "%s" in it reaches the file.
    void write(const char* text);
    void write(const std::string& text);
    // Writes a run of fixed lines given as a raw string whose text starts on
    // the line after its opening, so that every line stands in the source as
    // it stands in the generated file and can be found there with grep -F:
    //
    //     write_lines(R"c(
    //     if (ret) {
    //         printf("stmt prepare[%d]:%s\n", ret, mysql_error(hMysql));
    // )c");
    //
    // writes the two lines as they stand, "    if (ret) {" first: the line
    // break right after R"c( is not written.  A single fixed line without
    // quotes or backslashes may stay an ordinary literal.
    void write_lines(const char* block);
    // Writes formatted text to `out`, as printf would for the conversions
    // %s, %d and %%, the only ones it knows.  Host text is only ever an
    // argument, never the format.
    void format(const char* format, ...) TAVRIN_PRINTF(2, 3);
    // Writes spaces after a raw column name up to `name_width`.
    void write_alignment(const std::string& name);

    // Hands the text written so far to `out`.  The writers above collect
    // it in `out_text` and hand it over whenever that is full, and
    // close_output_file the rest: one call into the C library per 64 KiB
    // instead of one per line.
    void flush_output();

    // Closes `out` and clears it.  0 when every write reached the file, -1
    // (reported to the host as "write fail") when one did not.
    int close_output_file();

    IHost* host;
    std::FILE* out = nullptr;
    std::uint32_t name_width = 0;
    // The path of the file open in `out`, for the report of a failed write.
    std::string out_path;
    // Text written and not yet handed to `out` (flush_output): the first
    // out_text_used of the out_text_size bytes of out_text, which is made
    // with the first text written.
    std::unique_ptr<char[]> out_text;
    std::size_t out_text_size = 0;
    std::size_t out_text_used = 0;

private:
    void put(const char* text, std::size_t size) {
        // Before the first text there is no buffer, and memcpy takes no null
        // pointer even for no bytes.
        if (size == 0) return;
        if (size <= out_text_size - out_text_used) {
            std::memcpy(out_text.get() + out_text_used, text, size);
            out_text_used += size;
        } else {
            put_past_end(text, size);
        }
    }
    void put_past_end(const char* text, std::size_t size);
};

}  // namespace tavrin
