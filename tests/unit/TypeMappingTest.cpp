// The column type mapping over every code from -1 to 36, with both unsigned
// flags and several declared lengths: the three lookups and the bind block
// written for the column as a statement parameter and as a result.
#include <gtest/gtest.h>

#include <climits>
#include <string>

#include "UnitSupport.h"

namespace {

using namespace corvenda_test;

// What one code should give.  text_size 0: the declared length; -1: numeric.
struct Expected {
    bool supported;
    const char* c_type;
    const char* unsigned_c_type;
    int text_size;
    // Null for an unsupported code. The test appends it to a string only in its supported branch,
    // because building a std::string from a null pointer is undefined.
    const char* buffer_type;
};

// Answers from the code alone. The declared length and the unsigned flag are left to the caller,
// which may still turn a supported text code into an unsupported column. Codes without a case,
// such as -1, 5 or 19, count as unsupported.
Expected expected_for(int code) {
    switch (code) {
        case 4: return {true, "signed char", "unsigned char", -1, "MYSQL_TYPE_TINY"};
        case 6: case 7: case 8: return {true, "char", "char", 0, "MYSQL_TYPE_STRING"};
        case 9: return {true, "short", "unsigned short", -1, "MYSQL_TYPE_SHORT"};
        case 10: case 11: return {true, "int", "unsigned int", -1, "MYSQL_TYPE_LONG"};
        case 12: case 13: return {true, "long long", "unsigned long long", -1, "MYSQL_TYPE_LONGLONG"};
        // Both type names are equal here, and in the other rows that have no unsigned variant, so
        // the caller can pick by the flag without asking whether the code has one.
        case 14: return {true, "float", "float", -1, "MYSQL_TYPE_FLOAT"};
        case 15: case 18: return {true, "double", "double", -1, "MYSQL_TYPE_DOUBLE"};
        case 20: return {true, "char", "char", 10, "MYSQL_TYPE_STRING"};
        case 21: return {true, "char", "char", 10, "MYSQL_TYPE_STRING"};
        case 22: return {true, "char", "char", 19, "MYSQL_TYPE_STRING"};
        case 23: return {true, "char", "char", 30, "MYSQL_TYPE_STRING"};
        case 24: return {true, "short", "short", -1, "MYSQL_TYPE_SHORT"};
        case 32: return {true, "char", "char", 20, "MYSQL_TYPE_STRING"};
        case 34: return {true, "char", "char", 400, "MYSQL_TYPE_STRING"};
        default: return {false, "", "", -1, nullptr};
    }
}

// Takes the column by value, so a temporary can be passed and still give write_bind an address.
// The fresh emitter means the returned text holds this one block and nothing earlier. The status
// goes out through the pointer because the return value is the text.
std::string bind_text(Column column, const char* array, tavrin::BindRole role, int index, int indent, int* result) {
    Emitter emitter;
    *result = emitter.code.write_bind(&column, array, "par->", index, indent, role);
    return emitter.text();
}

TEST(TypeMapping, EveryCodeFlagAndLength) {
    // The edges of the length check: -5 and 0 are refused for declared text, 1 is the shortest
    // accepted, and INT_MAX - 1 is the longest that leaves room for a terminator. Codes with a
    // fixed size or a numeric type must ignore all six.
    const int lengths[] = {-5, 0, 1, 32, INT_MAX - 1, INT_MAX};
    for (int code = -1; code <= 36; ++code) {
        for (const bool is_unsigned : {false, true}) {
            for (const int length : lengths) {
                const Expected e = expected_for(code);
                const bool declared_text = e.supported && e.text_size == 0;
                // A declared text without a positive length is no usable
                // buffer, nor is one whose terminator would not fit an int.
                const bool supported = e.supported && !(declared_text && (length <= 0 || length == INT_MAX));
                // With length 32, code 8 gives 32, code 22 gives its fixed 19 and code 10 gives
                // -1. With length 0, code 8 gives -1 too, since the unsupported case is tested
                // first.
                const int size = !supported ? -1 : declared_text ? length : e.text_size;
                // Sound as a text test because unusable declared lengths have already become -1,
                // so zero never gets this far.
                const bool text = size > 0;
                const std::string c_type = !supported ? "" : is_unsigned ? e.unsigned_c_type : e.c_type;
                // Taken from the type name and not from the flag: a float or a code 24 column
                // flagged unsigned keeps its plain name and must get no is_unsigned line.
                // Searching backwards from position 0 matches a prefix only.
                const bool unsigned_member = c_type.rfind("unsigned", 0) == 0;
                SCOPED_TRACE("code " + std::to_string(code) + (is_unsigned ? ", unsigned" : ", signed") + ", length " +
                             std::to_string(length));

                Column column("col_x", code, "T", "C");
                column.len(length);
                if (is_unsigned) column.unsigned_flag();
                Emitter emitter;
                EXPECT_EQ(emitter.code.is_unsupported_type(&column), !supported);
                EXPECT_EQ(emitter.code.string_buffer_size(&column), size);
                EXPECT_EQ(emitter.code.c_type_name(&column), c_type);

                for (const tavrin::BindRole role : {tavrin::BindRole::parameter, tavrin::BindRole::result}) {
                    const bool parameter = role == tavrin::BindRole::parameter;
                    const std::string a = parameter ? "params" : "result";
                    // The comment line is expected even for an unsupported column, where it is the
                    // whole output beside the -1 result.
                    std::string want = "    /* C T */\n";
                    if (supported) {
                        want += "    " + a + "[2].buffer_type   = " + e.buffer_type + ";\n";
                        // A text member is passed by its name with a cast, while a numeric member
                        // needs its address taken.
                        want += text ? "    " + a + "[2].buffer        = (char *)par->ColX;\n"
                                     : "    " + a + "[2].buffer        = &par->ColX;\n";
                        if (unsigned_member) want += "    " + a + "[2].is_unsigned   = 1;\n";
                        if (text) {
                            // A parameter's length is measured when the generated code runs, but a
                            // result states its capacity up front, for example 19 for code 22.
                            want += parameter ? "    " + a + "[2].buffer_length = strlen(par->ColX);\n"
                                              : "    " + a + "[2].buffer_length = " + std::to_string(size) + ";\n";
                        }
                    }
                    int result = 0;
                    EXPECT_EQ(bind_text(column, a.c_str(), role, 2, 4, &result), want) << a;
                    EXPECT_EQ(result, supported ? 0 : -1) << a;
                }
            }
        }
    }
}

// Each lookup asks for the type code once, for the unsigned flag only where
// the code has an unsigned variant, and for the length only for the codes
// whose size it is.
TEST(TypeMapping, LookupsAskTheColumnOnlyWhatTheyNeed) {
    for (int code = -1; code <= 36; ++code) {
        // The same codes for which expected_for gives two different type names.
        const bool has_variant = code == 4 || (code >= 9 && code <= 13);
        const bool declared_text = code >= 6 && code <= 8;
        SCOPED_TRACE("code " + std::to_string(code));
        Emitter emitter;
        Column column("c", code);
        // The flag is set for every code, so a count of zero shows that the lookup did not ask.
        // Length 10 keeps the declared text codes usable.
        column.len(10).unsigned_flag();

        emitter.code.c_type_name(&column);
        EXPECT_EQ(column.type_calls, 1);
        EXPECT_EQ(column.unsigned_calls, has_variant ? 1 : 0);

        // The counters add up across calls, so they are cleared before the next lookup. The
        // unsigned count is not checked until after the second reset.
        column.type_calls = column.length_calls = 0;
        emitter.code.string_buffer_size(&column);
        EXPECT_EQ(column.type_calls, 1);
        EXPECT_EQ(column.length_calls, declared_text ? 1 : 0);

        column.type_calls = column.length_calls = column.unsigned_calls = 0;
        emitter.code.is_unsupported_type(&column);
        EXPECT_EQ(column.type_calls, 1);
        EXPECT_EQ(column.unsigned_calls, 0);
        EXPECT_EQ(column.length_calls, declared_text ? 1 : 0);
    }
}

TEST(BindBlock, CommentIndexAndIndent) {
    int result = 0;
    // An empty comment gives way to the raw name, not the member identifier.
    EXPECT_EQ(bind_text(Column("order_no", 32, "char(20)"), "params", tavrin::BindRole::parameter, 10, 0, &result),
              "/* order_no char(20) */\n"
              "params[10].buffer_type   = MYSQL_TYPE_STRING;\n"
              "params[10].buffer        = (char *)par->OrderNo;\n"
              "params[10].buffer_length = strlen(par->OrderNo);\n");
    EXPECT_EQ(result, 0);
    // A negative indent is no indent; the declared length of a fixed-size
    // text does not count.
    EXPECT_EQ(bind_text(Column("stamp", 22, "datetime").len(50), "result", tavrin::BindRole::result, 3, -2, &result),
              "/* stamp datetime */\n"
              "result[3].buffer_type   = MYSQL_TYPE_STRING;\n"
              "result[3].buffer        = (char *)par->Stamp;\n"
              "result[3].buffer_length = 19;\n");
    // Code 16 is unsupported, so only the comment appears, still indented by two.
    EXPECT_EQ(bind_text(Column("flag", 16, "bit", "Flag"), "params", tavrin::BindRole::parameter, 0, 2, &result),
              "  /* Flag bit */\n");
    EXPECT_EQ(result, -1);
    // The array name is independent of the role: a result block is written here under the name
    // params.
    EXPECT_EQ(bind_text(Column("n", 24, "year", "Year").unsigned_flag(), "params", tavrin::BindRole::result, 0, 8,
                        &result),
              "        /* Year year */\n"
              "        params[0].buffer_type   = MYSQL_TYPE_SHORT;\n"
              "        params[0].buffer        = &par->N;\n");
}

}  // namespace
