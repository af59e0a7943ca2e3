#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace halvory {

class JsonReader;

// One value of a document a JsonReader holds: a handle, valid while the reader keeps that
// document. An absent value (a missing member, a member of a non-object) answers false to
// every Is... and gives empty or zero values.
class JsonValue {
public:
    JsonValue() = default;
    explicit operator bool() const { return reader_ != nullptr; }

    bool IsNull() const;
    bool IsBool() const;
    bool IsString() const;
    bool IsObject() const;
    bool IsArray() const;
    // Integer: any number written without a fraction or exponent that fits 64 bits, signed
    // or not. Unsigned: such a number without a minus sign. A larger one is a float.
    bool IsInteger() const;
    bool IsUnsigned() const;

    // An object's member of that name; the last one when the name is given twice.
    JsonValue operator[](std::string_view key) const;

    bool Bool() const;
    // The integer as a signed 64-bit value (an unsigned one above the signed range wraps).
    long long Integer() const;
    unsigned long long Unsigned() const;
    // The integer as decimal text ("-0" is "0").
    std::string IntegerText() const;

    // A string's value, escapes decoded.
    std::string String() const;
    void AppendString(std::string& out) const;
    // The string's value without a copy when it has no escapes, else decoded into `scratch`.
    std::string_view StringView(std::string& scratch) const;
    bool StringEquals(std::string_view text) const;

    // An array's elements in order; 0 and none for anything else.
    class Iterator;
    std::size_t Size() const;
    Iterator begin() const;
    Iterator end() const;

private:
    friend class JsonReader;
    JsonValue(const JsonReader* reader, std::uint32_t index) : reader_(reader), index_(index) {}
    const JsonReader* reader_ = nullptr;
    std::uint32_t index_ = 0;
};

// Reads a JSON text in place: the whole text is checked as strictly as nlohmann::json::parse
// checks it (the same documents are accepted, nesting of any depth, a leading UTF-8 BOM),
// then values are looked up as views into it. Nothing is decoded or allocated per value; one
// reader can be reused for many documents.
class JsonReader {
public:
    // False when the text is no JSON document; Root() is then absent.
    bool Parse(std::string_view text);
    JsonValue Root() const { return nodes_.empty() || !ok_ ? JsonValue() : JsonValue(this, 0); }

private:
    friend class JsonValue;
    enum class Type : std::uint8_t { Null, False, True, Integer, Unsigned, Float, String, Array, Object };
    struct Node {
        std::uint32_t begin;  // a string's body, a number's text
        std::uint32_t end;
        std::uint32_t next;   // the node after this value and everything inside it
        std::uint32_t count;  // an array's elements
        Type type;
        bool escaped;  // a string with a backslash in it
    };
    bool ParseString(std::size_t& pos, bool& escaped) const;
    bool ParseNumber(std::size_t& pos, Type& type) const;
    std::string_view Raw(const Node& node) const { return text_.substr(node.begin, node.end - node.begin); }

    std::string_view text_;
    std::vector<Node> nodes_;
    std::vector<std::uint32_t> open_;
    bool ok_ = false;
};

class JsonValue::Iterator {
public:
    JsonValue operator*() const { return JsonValue(reader_, index_); }
    Iterator& operator++();
    bool operator==(const Iterator& other) const { return index_ == other.index_; }
    bool operator!=(const Iterator& other) const { return index_ != other.index_; }

private:
    friend class JsonValue;
    Iterator(const JsonReader* reader, std::uint32_t index) : reader_(reader), index_(index) {}
    const JsonReader* reader_;
    std::uint32_t index_;
};

}  // namespace halvory
