// Writes the preamble and the record of a table with one column of every
// supported type code into <output_dir>all_types.c, through the fake host.
//
//   corvenda_emit_record <output_dir> <language>
#include <cstdio>

#include "generate/Venbrook/TavrinCode.h"
#include "support/FakeHost.h"

using corvenda_test::Column;

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s <output_dir> <language>\n", argv[0]);
        return 2;
    }
    corvenda_test::Host host(argv[1], argv[2]);
    corvenda_test::Table table("all_types", "Every type, and a comment end */ inside",
                               {
                                   Column("id", 11, "int unsigned", "Key").key().auto_increment().unsigned_flag(),
                                   Column("tiny", 4, "tinyint", "/* nested */"),
                                   Column("u_tiny", 4, "tinyint unsigned").unsigned_flag(),
                                   Column("small", 9, "smallint"),
                                   Column("u_small", 9, "smallint unsigned").unsigned_flag(),
                                   Column("medium", 10, "mediumint"),
                                   Column("count", 11, "int"),
                                   Column("big", 12, "bigint"),
                                   Column("u_big", 13, "bigint unsigned").unsigned_flag(),
                                   Column("ratio", 14, "float"),
                                   Column("score", 15, "double", "Points"),
                                   Column("price", 18, "decimal(10,2)"),
                                   Column("code", 6, "char(5)").len(5),
                                   Column("user_name", 7, "varchar(32)", "Login name").len(32),
                                   Column("mark", 8, "char(1)").len(1),
                                   // A name in GBK: the record leaves it out.
                                   Column("\xD3\xC3\xBB\xA7", 7, "varchar(8)").len(8),
                                   Column("birthday", 20, "date"),
                                   Column("at_time", 21, "time"),
                                   Column("stamp", 22, "datetime"),
                                   Column("label", 23, "varchar(30)"),
                                   Column("made_in", 24, "year", "\xD3\xC3\xBB\xA7").unsigned_flag(),
                                   Column("tag", 32, "varchar(20)"),
                                   Column("note", 34, "text"),
                               });
    tavrin::TavrinCode code(&host);
    code.compute_name_width(&table);
    if (code.open_output_file(&table) != 0) return 1;
    code.write_banner(&table);
    code.write_prologue();
    const int record = code.write_struct(&table);
    const int closed = code.close_output_file();
    for (const corvenda_test::ErrorReport& e : host.errors)
        std::fprintf(stderr, "%s: %s (%s:%d)\n", e.message.c_str(), e.detail.c_str(), e.source_file.c_str(), e.line);
    return record == 0 && closed == 0 ? 0 : 1;
}
