// A small JSON reader for the two kinds of JSON the tools take back: a
// picture as `zebo convert --to json` writes it, and a sheet's data as
// `zebo sheet --data` writes it. Any JSON is read (RFC 8259), within limits
// on its size, its depth and its count of values, so that a hostile file
// costs bounded memory and time.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace picture_tools {

inline constexpr std::size_t largestJsonBytes = 16 * 1024 * 1024;
// A sheet's data of the most pictures a sheet holds has 7 values a picture.
inline constexpr std::size_t largestJsonValues = 600000;
inline constexpr int deepestJson = 64;

struct JsonMember;

struct JsonValue {
    enum class Type { null, boolean, number, string, array, object };
    Type type = Type::null;
    bool boolean = false;
    double number = 0;
    std::string text;                 // string
    std::vector<JsonValue> items;     // array
    std::vector<JsonMember> members;  // object, in order

    // The member of that name (the last one, if given twice); nullptr when
    // there is none or this is no object.
    const JsonValue* member(std::string_view name) const;
    // A whole number from first to last; nullopt for anything else.
    std::optional<long> whole(long first, long last) const;
};

struct JsonMember {
    std::string name;
    JsonValue value;
};

struct JsonRead {
    std::optional<JsonValue> value;
    std::string error;  // why it is no JSON: "line 3: ..."
};

JsonRead readJson(std::string_view text);

}  // namespace picture_tools
