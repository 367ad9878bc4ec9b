// The text cleaners of product identification on long, hostile version
// strings: the time should grow with the length, not with its square.
#include <chrono>
#include <cstdio>
#include <functional>
#include <string>

#include "update/U_RivuFct.h"

using namespace pellaro;

namespace {

double Milliseconds(std::chrono::steady_clock::duration d) {
    return std::chrono::duration<double, std::milli>(d).count();
}

// Each pass of a cleaner takes away only a little of these.
std::string Repeated(const std::string& unit, size_t bytes) {
    std::string text;
    while (text.size() < bytes) text += unit;
    return text;
}

void Measure(const char* what, const std::function<std::string(size_t)>& make,
             std::string (*clean)(std::string_view)) {
    for (const size_t bytes : {25'000, 100'000, 400'000}) {
        const std::string text = make(bytes);
        const auto start = std::chrono::steady_clock::now();
        const std::string cleaned = clean(text);
        const auto end = std::chrono::steady_clock::now();
        std::printf("%-34s %7zu bytes: %8.2f ms (%zu left)\n", what, text.size(),
                    Milliseconds(end - start), cleaned.size());
    }
}

}  // namespace

int main() {
    Measure(
        "CleanCopyright, leading years",
        [](size_t bytes) { return Repeated("2001 ", bytes) + "Acme"; }, CleanCopyright);
    Measure(
        "CleanCopyright, trailing words",
        [](size_t bytes) { return "Acme" + Repeated(" (C) 2001 12", bytes); }, CleanCopyright);
    Measure(
        "CleanCopyright, commas", [](size_t bytes) { return Repeated(",", bytes); },
        CleanCopyright);
    Measure(
        "CleanName, trailing addresses",
        [](size_t bytes) { return "Acme" + Repeated(" http://a -", bytes); }, CleanName);
    return 0;
}
