#include "monitor/SubkeyRules.h"

#include <charconv>

#include "app/U_ZaltUtils.h"

namespace pellaro {

namespace {

void AppendField(std::string& text, std::string_view field) {
    text += std::to_string(field.size());
    text += ':';
    text += field;
}

// The next field, or none when the text does not hold one there.
std::optional<std::string_view> TakeField(std::string_view& text) {
    size_t length = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), length);
    if (error != std::errc() || end == text.data() || end == text.data() + text.size() ||
        *end != ':') {
        return std::nullopt;
    }
    const size_t start = static_cast<size_t>(end - text.data()) + 1;
    if (length > text.size() - start) return std::nullopt;
    const std::string_view field = text.substr(start, length);
    text.remove_prefix(start + length);
    return field;
}

bool IsKeyName(std::string_view part) {
    return !part.empty() && part != "." && part != ".." &&
           part.find('\\') == std::string_view::npos;
}

bool ReadsEveryValue(const StartupLocation& location) { return location.valueName == nullptr; }

}  // namespace

std::string KeptSubkeyText(const KeptSubkey& kept) {
    std::string text;
    AppendField(text, kept.path);
    for (const KeptValue& value : kept.values) {
        AppendField(text, value.name);
        AppendField(text, std::to_string(value.type));
        AppendField(text, value.data);
    }
    return text;
}

std::optional<KeptSubkey> ParseKeptSubkey(std::string_view text) {
    KeptSubkey kept;
    const std::optional<std::string_view> path = TakeField(text);
    if (!path) return std::nullopt;
    kept.path = *path;
    while (!text.empty()) {
        const std::optional<std::string_view> name = TakeField(text);
        const std::optional<std::string_view> type = name ? TakeField(text) : std::nullopt;
        const std::optional<std::string_view> data = type ? TakeField(text) : std::nullopt;
        if (!data) return std::nullopt;
        KeptValue value{std::string(*name), 0, std::string(*data)};
        const auto [end, error] =
            std::from_chars(type->data(), type->data() + type->size(), value.type);
        if (error != std::errc() || end != type->data() + type->size() || type->empty()) {
            return std::nullopt;
        }
        kept.values.push_back(std::move(value));
    }
    return kept;
}

bool IsListedSubkeyPath(const StartupLocation& location, std::string_view path) {
    const size_t slash = path.find('\\');
    if (slash == std::string_view::npos) return IsKeyName(path);
    return ReadsEveryValue(location) && IsKeyName(path.substr(0, slash)) &&
           SameTextAscii(path.substr(slash + 1), "Depend");
}

std::string SubkeyEntryName(const StartupLocation& location, std::string_view path,
                            std::string_view valueName, std::string_view displayName) {
    std::string name(path);
    if (ReadsEveryValue(location)) name += "\\" + std::string(valueName);
    if (location.namedByDefault && !displayName.empty())
        name += " (" + std::string(displayName) + ")";
    return name;
}

std::string KeptSubkeyFault(const StartupLocation& location, const KeptSubkey& kept) {
    if (!IsListedSubkeyPath(location, kept.path)) return "a subkey its location does not list";
    if (kept.values.empty()) return "a subkey without its values";
    if (ReadsEveryValue(location)) {
        if (kept.values.size() != 1 || kept.values[0].name.empty()) {
            return "values its location does not list";
        }
        return {};
    }
    for (const KeptValue& value : kept.values) {
        if (SameTextAscii(value.name, location.valueName)) return {};
    }
    return "a subkey without the value its location lists";
}

}  // namespace pellaro
