// A strict reader of one flat JSON object (string and true/false values),
// as the report writes one per line: enough to prove a line is valid JSON
// and to read it back. Anything else JSON does not allow is refused.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace pellaro::test {

// isString tells a decoded string from a bare literal, so the string "true" and the literal true
// hold the same text but compare unequal.
struct JsonValue {
    bool isString = true;
    std::string text;  // the string, or "true" / "false"
    bool operator==(const JsonValue&) const = default;
};
using JsonObject = std::map<std::string, JsonValue>;

// Reads through text_ with the cursor at_, which is never reset, so each reader serves one call of
// Object; the viewed text must outlive it.
class JsonReader {
public:
    explicit JsonReader(std::string_view text) : text_(text) {}

    // The object must be the whole text, give or take whitespace around it. A trailing comma, as
    // in {"a":true,}, fails because String then meets '}' where a name must start.
    std::optional<JsonObject> Object() {
        JsonObject object;
        Space();
        if (!Take('{')) return std::nullopt;
        Space();
        if (Take('}')) return End(object);
        do {
            Space();
            std::optional<std::string> name = String();
            Space();
            if (!name || !Take(':')) return std::nullopt;
            Space();
            std::optional<JsonValue> value = Value();
            // A repeated name refuses the whole line, so {"a":"x","a":true} gives nullopt.
            if (!value || object.contains(*name)) return std::nullopt;
            object[*name] = *value;
            Space();
        } while (Take(','));
        if (!Take('}')) return std::nullopt;
        return End(object);
    }

private:
    // Anything left after the closing brace, such as "{} x", makes the line invalid.
    std::optional<JsonObject> End(JsonObject& object) {
        Space();
        if (at_ != text_.size()) return std::nullopt;
        return object;
    }
    // Only JSON's four whitespace characters are skipped.
    void Space() {
        while (at_ < text_.size() && (text_[at_] == ' ' || text_[at_] == '\t' ||
                                      text_[at_] == '\n' || text_[at_] == '\r')) {
            ++at_;
        }
    }
    bool Take(char c) {
        if (at_ >= text_.size() || text_[at_] != c) return false;
        ++at_;
        return true;
    }
    // at_ never passes the end, so substr cannot throw; a shorter tail simply compares unequal.
    bool TakeWord(std::string_view word) {
        if (text_.substr(at_, word.size()) != word) return false;
        at_ += word.size();
        return true;
    }
    // Only true, false or a string can start a value, so numbers, null, arrays and nested objects
    // are refused. Text such as "trueX" takes "true" here and then fails at the caller's ',' or
    // '}'.
    std::optional<JsonValue> Value() {
        if (TakeWord("true")) return JsonValue{false, "true"};
        if (TakeWord("false")) return JsonValue{false, "false"};
        std::optional<std::string> text = String();
        if (!text) return std::nullopt;
        return JsonValue{true, *text};
    }
    // Takes exactly four hex digits of either case: "00e9" gives 0xE9.
    std::optional<uint32_t> Hex4() {
        if (at_ + 4 > text_.size()) return std::nullopt;
        uint32_t value = 0;
        for (int i = 0; i < 4; ++i) {
            const char c = text_[at_++];
            value <<= 4;
            if (c >= '0' && c <= '9')
                value |= static_cast<uint32_t>(c - '0');
            else if (c >= 'a' && c <= 'f')
                value |= static_cast<uint32_t>(c - 'a' + 10);
            else if (c >= 'A' && c <= 'F')
                value |= static_cast<uint32_t>(c - 'A' + 10);
            else
                return std::nullopt;
        }
        return value;
    }
    // Encodes a code point in one to four bytes. For example, 0xE9 is below 0x800, so it becomes
    // 0xC0|(0xE9>>6) = 0xC3, then 0x80|(0xE9&0x3F) = 0xA9.
    static void AppendUtf8(std::string& out, uint32_t code) {
        if (code < 0x80) {
            out += static_cast<char>(code);
        } else if (code < 0x800) {
            out += static_cast<char>(0xC0 | (code >> 6));
            out += static_cast<char>(0x80 | (code & 0x3F));
        } else if (code < 0x10000) {
            out += static_cast<char>(0xE0 | (code >> 12));
            out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (code & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | (code >> 18));
            out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (code & 0x3F));
        }
    }
    // Raw control characters below 0x20 are refused, as JSON requires. Other bytes, including
    // those from 0x80 up, are copied as they are.
    std::optional<std::string> String() {
        if (!Take('"')) return std::nullopt;
        std::string out;
        while (at_ < text_.size()) {
            const char c = text_[at_++];
            if (c == '"') return out;
            if (static_cast<unsigned char>(c) < 0x20) return std::nullopt;
            if (c != '\\') {
                out += c;
                continue;
            }
            if (at_ >= text_.size()) return std::nullopt;
            switch (text_[at_++]) {
                case '"': out += '"'; break;
                case '\\': out += '\\'; break;
                case '/': out += '/'; break;
                case 'b': out += '\b'; break;
                case 'f': out += '\f'; break;
                case 'n': out += '\n'; break;
                case 'r': out += '\r'; break;
                case 't': out += '\t'; break;
                case 'u': {
                    std::optional<uint32_t> code = Hex4();
                    if (!code) return std::nullopt;
                    if (*code >= 0xD800 && *code < 0xDC00) {
                        if (!TakeWord("\\u")) return std::nullopt;
                        const std::optional<uint32_t> low = Hex4();
                        if (!low || *low < 0xDC00 || *low >= 0xE000) return std::nullopt;
                        *code = 0x10000 + ((*code - 0xD800) << 10) + (*low - 0xDC00);
                    }
                    AppendUtf8(out, *code);
                    break;
                }
                default: return std::nullopt;
            }
        }
        // The text ended before the closing quote.
        return std::nullopt;
    }

    std::string_view text_;
    size_t at_ = 0;
};

inline std::optional<JsonObject> ReadJsonObject(std::string_view line) {
    return JsonReader(line).Object();
}

}  // namespace pellaro::test
