// The driver, the column type mapping, the file preamble, the record
// structure and the bind block.  The statement functions are written by the
// emitters in Write*.cpp.
#include "TavrinCode.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "../../interface/TypeCodes.h"
#include "../Escape.h"
#include "../Platform.h"

// The maker's addresses in the banner are build settings, with their
// defaults in CMakeLists.txt.
#if !defined(CORVENDA_HOME_PAGE) || !defined(CORVENDA_CONTACT_EMAIL)
#error "CORVENDA_HOME_PAGE and CORVENDA_CONTACT_EMAIL are set by the build (CMakeLists.txt)"
#endif

namespace tavrin {

namespace {

// How one type code is represented in the generated C.
struct TypeRow {
    const char* c_type;              // member type, unsigned flag clear; empty: no C form
    const char* unsigned_c_type;     // member type, unsigned flag set; null: the flag is ignored
    int text_size;                   // string size of a text; 0: the declared length; -1: no text
    const char* buffer_type;         // MYSQL_BIND buffer type
    Conversion conversion;           // row text to member in the paged query, flag clear
    Conversion unsigned_conversion;  // the same, flag set
};

constexpr TypeRow type_row(int code) {
    using namespace type_code;
    using C = Conversion;
    switch (code) {
        // Signed, whatever the target: plain char is unsigned on ARM Linux.
        case tiny: return {"signed char", "unsigned char", -1, "MYSQL_TYPE_TINY", C::to_int, C::to_int};
        case fixed_text: case varying_text: case value_text:
            return {"char", nullptr, 0, "MYSQL_TYPE_STRING", C::copy_text, C::copy_text};
        case small: return {"short", "unsigned short", -1, "MYSQL_TYPE_SHORT", C::to_int, C::to_int};
        case medium: case integer:
            return {"int", "unsigned int", -1, "MYSQL_TYPE_LONG", C::to_int, C::to_unsigned_int};
        case big: case big_alias:
            return {"long long", "unsigned long long", -1, "MYSQL_TYPE_LONGLONG", C::to_long_long,
                    C::to_unsigned_long_long};
        case single: return {"float", nullptr, -1, "MYSQL_TYPE_FLOAT", C::to_double, C::to_double};
        case real: case real_alias: return {"double", nullptr, -1, "MYSQL_TYPE_DOUBLE", C::to_double, C::to_double};
        case date: return {"char", nullptr, 10, "MYSQL_TYPE_STRING", C::copy_text, C::copy_text};
        // A TIME runs from -838:59:59 to 838:59:59.
        case time_of_day: return {"char", nullptr, 10, "MYSQL_TYPE_STRING", C::copy_text, C::copy_text};
        case date_time: return {"char", nullptr, 19, "MYSQL_TYPE_STRING", C::copy_text, C::copy_text};
        case fraction_time: return {"char", nullptr, 30, "MYSQL_TYPE_STRING", C::copy_text, C::copy_text};
        case year: return {"short", nullptr, -1, "MYSQL_TYPE_SHORT", C::to_int, C::to_int};
        case decimal: return {"char", nullptr, 20, "MYSQL_TYPE_STRING", C::copy_text, C::copy_text};
        case long_text: return {"char", nullptr, 400, "MYSQL_TYPE_STRING", C::copy_text, C::copy_text};
        default: return {"", nullptr, -1, nullptr, C::none, C::none};
    }
}

// The table has a row for every supported code and follows the declared
// length for the declared texts only.
constexpr bool type_table_matches_codes() {
    for (int code = -1; code <= 64; ++code) {
        const TypeRow row = type_row(code);
        if (is_supported_code(code) != (row.buffer_type != nullptr)) return false;
        if (is_declared_text_code(code) != (row.text_size == 0)) return false;
    }
    return true;
}
static_assert(type_table_matches_codes(), "the type table and interface/TypeCodes.h disagree");

// A declared text length that makes a buffer: positive, and with room for
// the terminator within an int (the array and the snprintf bound of the
// paged query).
bool is_usable_length(int length) { return length > 0 && length < INT_MAX; }

bool has_non_ascii_byte(const std::string& name) {
    for (const char c : name) {
        if (static_cast<unsigned char>(c) >= 0x80) return true;
    }
    return false;
}


}  // namespace

// ---------------------------------------------------------------------------
// The driver

int TavrinCode::generate_file(ITable* table) {
    compute_name_width(table);  // a failed walk leaves the width it reached
    if (open_output_file(table) != 0) return -1;

    write_banner(table);
    write_prologue();
    if (write_struct(table) != 0 || write_insert(table) != 0 || write_update(table) != 0 ||
        write_select(table) != 0) {
        close_output_file();
        return -1;
    }
    const int query = write_query(table);
    const int closed = close_output_file();
    return query == 0 && closed == 0 ? 0 : -1;
}

// ---------------------------------------------------------------------------
// Column type mapping

bool TavrinCode::is_unsupported_type(IColumn* column) {
    const int code = column->type();
    if (!is_supported_code(code)) return true;
    // A text of no positive length would be a single char passed as a buffer.
    return is_declared_text_code(code) && !is_usable_length(column->length());
}

int TavrinCode::string_buffer_size(IColumn* column) {
    const int code = column->type();
    if (!is_declared_text_code(code)) return type_row(code).text_size;
    const int length = column->length();
    return is_usable_length(length) ? length : -1;
}

std::string TavrinCode::c_type_name(IColumn* column) {
    const int code = column->type();
    if (is_declared_text_code(code) && !is_usable_length(column->length())) return "";
    const TypeRow row = type_row(code);
    if (row.unsigned_c_type != nullptr && column->is_unsigned()) return row.unsigned_c_type;
    return row.c_type;
}

const char* TavrinCode::bind_buffer_type(IColumn* column) { return type_row(column->type()).buffer_type; }

bool TavrinCode::binds_unsigned(IColumn* column) {
    return type_row(column->type()).unsigned_c_type != nullptr && column->is_unsigned();
}

std::string TavrinCode::heading_text(ITable* table) {
    const std::string comment = table->comment();
    return comment_text(comment.empty() ? table->name() : comment);
}

Conversion TavrinCode::query_conversion(IColumn* column) {
    const TypeRow row = type_row(column->type());
    return row.unsigned_c_type != nullptr && column->is_unsigned() ? row.unsigned_conversion : row.conversion;
}

bool TavrinCode::is_key_column(IColumn* column) {
    return column->is_key() || column->is_generated() || column->is_auto_increment();
}

bool TavrinCode::is_left_out(IColumn* column) {
    return is_unsupported_type(column) || has_non_ascii_byte(column->name());
}

// ---------------------------------------------------------------------------
// File preamble

// SOURCE_DATE_EPOCH, when it holds a non-negative decimal integer, fixes the
// creation time (as UTC) so that a file can be generated again byte for byte.
std::tm TavrinCode::creation_time() {
    std::tm when{};
    const char* epoch = std::getenv("SOURCE_DATE_EPOCH");
    if (epoch != nullptr && *epoch != '\0' && std::strspn(epoch, "0123456789") == std::strlen(epoch)) {
        errno = 0;
        char* end = nullptr;
        const unsigned long long seconds = std::strtoull(epoch, &end, 10);
        const std::time_t fixed = static_cast<std::time_t>(seconds);
        if (errno == 0 && static_cast<unsigned long long>(fixed) == seconds && platform::utc_time(fixed, when)) {
            return when;
        }
    }
    platform::local_time(std::time(nullptr), when);
    return when;
}

//  * Creation Date:2026-12-31 08:00:00
void TavrinCode::write_creation_date(const std::tm& when) {
    char date[260];
    std::memset(date, 0, sizeof(date));
    std::strftime(date, sizeof(date), "%Y-%m-%d %H:%M:%S", &when);
    format(" * Creation Date:%s\n", date);
}

// /********************************************************************
//  * Copyright (C) <2004-2026> Quarnix Technologies Co., Ltd
//  ...
//  * please email support@quarnix.example inform.
// ********************************************************************/
void TavrinCode::write_banner(ITable* table) {
    write("/********************************************************************\n");
    const std::tm when = creation_time();
    format(" * Copyright (C) <2004-%d> Quarnix Technologies Co., Ltd\n", when.tm_year + 1900);
    write_lines(R"c(
 * All rights reserved.
 * Home page:)c" CORVENDA_HOME_PAGE R"c(
 * Generated by Quarnix - Kodrel.
)c");
    write_creation_date(when);
    write_lines(R"c(
********************************************************************/

)c");

    const bool chinese = host->language() == "Chinese";
    const std::string comment = comment_text(table->comment());
    const std::string name = comment_text(table->name());
    if (!chinese) {
        write_lines(R"c(
/**
 * The following code is generated from the
)c");
        if (comment.empty()) {
            format(" * %s.\n", name.c_str());
        } else {
            format(" * %s - %s.\n", name.c_str(), comment.c_str());
        }
        write_lines(R"c(
 * The code applies to mysql c projects.
 */

/*********************usage method***********************************
 * Clip the following code to embed in your project.
 * Note: the related code of MySQL database has been verified.
 * If you have any questions or suggestions,
 * please email )c" CORVENDA_CONTACT_EMAIL R"c( inform.
)c");
    } else {
        // The Chinese texts are GBK bytes, which a raw string cannot hold in
        // a UTF-8 source: they stay escaped, the UTF-8 text beside each.
        write("/**\n");
        if (comment.empty()) {
            format(" * \xD2\xD4\xCF\xC2\xB4\xFA\xC2\xEB\xD2\xC0\xBE\xDD%s\xC9\xFA\xB3\xC9\n",  //  * 以下代码依据%s生成
                   name.c_str());
        } else {
            format(" * \xD2\xD4\xCF\xC2\xB4\xFA\xC2\xEB\xD2\xC0\xBE\xDD%s-%s\xC9\xFA\xB3\xC9\n",  //  * 以下代码依据%s-%s生成
                   name.c_str(), comment.c_str());
        }
        write(" * \xB4\xFA\xC2\xEB\xCA\xCA\xD3\xC3\xD3\xDA" "mysql c\xCF\xEE\xC4\xBF.\n");  //  * 代码适用于mysql c项目.
        write(" */\n\n");
        write("/***********************\xCA\xB9\xD3\xC3\xB7\xBD\xB7\xA8*************************************\n");  // 使用方法
        write(" * \xB2\xC3\xBC\xF4\xD2\xD4\xCF\xC2\xB4\xFA\xC2\xEB\xC7\xB6\xC8\xEB\xB5\xBD\xC4\xE3\xB5\xC4\xCF\xEE\xC4\xBF\xD6\xD0.\n");  //  * 裁剪以下代码嵌入到你的项目中.
        write(" * \xD7\xA2\xA3\xBA" "Mysql\xCA\xFD\xBE\xDD\xBF\xE2\xCF\xE0\xB9\xD8\xB4\xFA\xC2\xEB\xD2\xD1\xD1\xE9\xD6\xA4.\n");  //  * 注：Mysql数据库相关代码已验证.
        write(" * \xC8\xE7\xD3\xD0\xCE\xCA\xCC\xE2\xBB\xF2\xBD\xA8\xD2\xE9\xC7\xEB\xD3\xCA\xBC\xFE" CORVENDA_CONTACT_EMAIL "\xB8\xE6\xD6\xAA.\n");  //  * 如有问题或建议请邮件...告知.
    }
    write_lines(R"c(
********************************************************************/

)c");
}

// #include "stdio.h"
// ...
// #define PAGE_SIZE 30
void TavrinCode::write_prologue() {
    write_lines(R"c(
#include "stdio.h"
#include "stdlib.h"
#include "string.h"
#include "mysql.h"
#include "time.h"

)c");
    write_my_bool_guard();
    write_result_codes();
}

// MySQL 8 removed my_bool, which the select function declares; MariaDB
// Connector/C and MySQL 5.7 still have it.
void TavrinCode::write_my_bool_guard() {
    write_lines(R"c(
/* MySQL 8.0.1 and later declare the flags of MYSQL_BIND as bool */
#if !defined(LIBMARIADB) && !defined(MARIADB_BASE_VERSION) && MYSQL_VERSION_ID >= 80001
typedef bool my_bool;
#endif

)c");
}

// /* Function executed successfully */
// #define FUNC_SUCCESS 0
// ...
void TavrinCode::write_result_codes() {
    const bool chinese = host->language() == "Chinese";
    write(chinese ? "/* \xBA\xAF\xCA\xFD\xD6\xB4\xD0\xD0\xB3\xC9\xB9\xA6 */\n"  // /* 函数执行成功 */
                  : "/* Function executed successfully */\n");
    write("#define FUNC_SUCCESS 0\n\n");
    write(chinese ? "/* \xBA\xAF\xCA\xFD\xD6\xB4\xD0\xD0\xCA\xA7\xB0\xDC */\n"  // /* 函数执行失败 */
                  : "/* Function execution failed */\n");
    write("#define FUNC_FAIL -1\n\n");
    write(chinese ? "/* \xC3\xBB\xD3\xD0\xB2\xE9\xD1\xAF\xBD\xE1\xB9\xFB */\n"  // /* 没有查询结果 */
                  : "/* Not found data */\n");
    write("#define NOT_FOUND 100\n\n");
    write(chinese ? "/* \xB2\xE9\xD1\xAF\xB7\xB5\xBB\xD8\xD7\xEE\xB4\xF3\xBC\xC7\xC2\xBC\xCA\xFD */\n"  // /* 查询返回最大记录数 */
                  : "/* Maximum number of records returned by query */\n");
    write("#define PAGE_SIZE 30\n\n");
}

// ---------------------------------------------------------------------------
// Text shared by the statement functions

//     /* initialize stmt */
//     MYSQL_STMT *stmt = mysql_stmt_init(hMysql);
//     ...
//     int ret = mysql_stmt_prepare(stmt, sql, strlen(sql));
void TavrinCode::write_prepare(const char* statement) {
    write_lines(R"c(
    /* initialize stmt */
    MYSQL_STMT *stmt = mysql_stmt_init(hMysql);
    if (NULL == stmt) {
        printf("stmt initialize:%s\n", mysql_error(hMysql));
        return FUNC_FAIL;
    }

)c");
    format("    /* prepare an %s statement */\n", statement);
    write_lines(R"c(
    int ret = mysql_stmt_prepare(stmt, sql, strlen(sql));
    if (ret) {
        printf("stmt prepare[%d]:%s\n", ret, mysql_error(hMysql));
        mysql_stmt_close(stmt);
        return ret;
    }

)c");
}

void TavrinCode::write_bind_param_call() {
    write_lines(R"c(
    ret = mysql_stmt_bind_param(stmt, params);
    if (ret) {
        printf("stmt bind param[%d]:%s\n", ret, mysql_error(hMysql));
        mysql_stmt_close(stmt);
        return ret;
    }

)c");
}

void TavrinCode::write_execute_one_row(const char* statement) {
    format("    /* Execute the %s statement */\n", statement);
    write_lines(R"c(
    ret = mysql_stmt_execute(stmt);
    if (ret) {
        printf("stmt execute[%d]:%s\n", ret, mysql_error(hMysql));
        mysql_stmt_close(stmt);
        return ret;
    }

    /* Get the total number of affected rows */
    ret = mysql_stmt_affected_rows(stmt);
    if (1 != ret) {
        printf("stmt affected rows[%d]:%s\n", ret, mysql_error(hMysql));
        mysql_stmt_close(stmt);
        return FUNC_FAIL;
    }

    /* Close the statement */
    mysql_stmt_close(stmt);
    return FUNC_SUCCESS;
}

)c");
}

//                 /* Name */
//                 ", user_name"
void TavrinCode::write_column_list_item(IColumn* column) {
    format("                /* %s */\n", comment_text(column->comment()).c_str());
    const std::string name = sql_name_literal(column->name());
    if (item_count == 0) {
        format(R"c(                "  %s")c" "\n", name.c_str());
    } else {
        format(R"c(                ", %s")c" "\n", name.c_str());
    }
}

// The key columns of the update and the select: their items of the WHERE
// clause, and their parameters, which follow the item_count ones before
// them.  key_count counts the key columns written.
//
//         " Where id        = ?"
//         "   And version   = ?"
int TavrinCode::key_where_item(IColumn* column) {
    if (!is_key_column(column)) return 0;
    const std::string name = column->name();
    if (key_count == 0) {
        format("%s", sql_name_literal(name).c_str());
    } else {
        format(R"c(        "   And %s)c", sql_name_literal(name).c_str());
    }
    write_alignment(name);
    write(R"c( = ?")c" "\n");
    ++key_count;
    return 0;
}

//     /* Identifier int */
//     params[2].buffer_type   = MYSQL_TYPE_LONG;
//     params[2].buffer        = &par->Id;
int TavrinCode::key_param_bind(IColumn* column) {
    if (!is_key_column(column)) return 0;
    if (write_bind(column, "params", "par->", item_count + key_count, 4, BindRole::parameter) != 0) return -1;
    write("\n");
    ++key_count;
    return 0;
}

// ---------------------------------------------------------------------------
// Record structure
//
// /* Record of User data */
// typedef struct {
//     /* Login name */
//     char UserName[33];
// }ST_UserInfo;

int TavrinCode::write_struct(ITable* table) {
    format("/* Record of %s */\n", comment_text(table->comment()).c_str());
    write("typedef struct {\n");
    members.clear();
    if (walk(table, &TavrinCode::write_struct_member) != 0) return -1;
    format("}ST_%s;\n\n", member_name(table->name()).c_str());
    return 0;
}

int TavrinCode::walk(ITable* table, const ColumnVisitor& visitor) {
    if (table->for_column(visitor) == 0) return 0;
    host->report_error("for_column fail", "", __FILE__, __LINE__);
    return -1;
}

int TavrinCode::write_struct_member(IColumn* column) {
    const std::string name = column->name();
    if (has_non_ascii_byte(name)) {
        // A non-key column without a member is only left out of the
        // statements; the by-key functions cannot do without a key member.
        if (!is_key_column(column)) return 0;
        host->report_error("Column name is not ASCII", name.c_str(), __FILE__, __LINE__);
        return -1;
    }
    const std::string type = c_type_name(column);
    if (type.empty()) {
        host->report_error("Column type is null", name.c_str(), __FILE__, __LINE__);
        return -1;
    }
    // Names that differ only in letter case or underscores (user_name,
    // USER_NAME) would give the record one member twice.
    const std::string member = member_name(name);
    if (!members.insert(member).second) {
        host->report_error("Duplicate member name", name.c_str(), __FILE__, __LINE__);
        return -1;
    }
    const std::string comment = comment_text(column->comment());
    if (empty_member_comments || !comment.empty()) format("    /* %s */\n", comment.c_str());
    format("    %s %s", type.c_str(), member.c_str());
    const int size = string_buffer_size(column);
    if (size > 0) format("[%d]", size + 1);
    write(";\n");
    return 0;
}

// ---------------------------------------------------------------------------
// Bind block
//
//     /* Login name varchar(32) */
//     params[1].buffer_type   = MYSQL_TYPE_STRING;
//     params[1].buffer        = (char *)par->UserName;
//     params[1].buffer_length = strlen(par->UserName);

void TavrinCode::write_bind_comment(IColumn* column, int indent) {
    const std::string comment = column->comment();
    write_spaces(indent);
    format("/* %s %s */\n", comment_text(comment.empty() ? column->name() : comment).c_str(),
           comment_text(column->type_name()).c_str());
}

int TavrinCode::write_bind(IColumn* column, const char* array, const char* prefix, int index, int indent,
                           BindRole role) {
    write_bind_comment(column, indent);
    if (is_unsupported_type(column)) return -1;

    const TypeRow row = type_row(column->type());
    const std::string member = member_name(column->name());
    const bool text = row.text_size >= 0;
    write_spaces(indent);
    format("%s[%d].buffer_type   = %s;\n", array, index, row.buffer_type);
    write_spaces(indent);
    if (text) {
        format("%s[%d].buffer        = (char *)%s%s;\n", array, index, prefix, member.c_str());
    } else {
        format("%s[%d].buffer        = &%s%s;\n", array, index, prefix, member.c_str());
    }
    if (row.unsigned_c_type != nullptr && column->is_unsigned()) {
        write_spaces(indent);
        format("%s[%d].is_unsigned   = 1;\n", array, index);
    }
    if (text) {
        write_spaces(indent);
        if (role == BindRole::parameter) {
            // The parameter sends the text, not the whole buffer behind it.
            format("%s[%d].buffer_length = strlen(%s%s);\n", array, index, prefix, member.c_str());
        } else if (role == BindRole::bounded_parameter) {
            format("%s[%d].buffer_length = text_length(%s%s, sizeof(%s%s));\n", array, index, prefix,
                   member.c_str(), prefix, member.c_str());
        } else {
            format("%s[%d].buffer_length = %d;\n", array, index, string_buffer_size(column));
        }
    }
    return 0;
}

}  // namespace tavrin
