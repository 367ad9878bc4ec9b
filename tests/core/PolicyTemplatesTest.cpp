// The administrative templates (packaging/PolicyDefinitions) against the
// program: well-formed XML, every key and value name they write one the
// program reads and the other way round, and every string, presentation
// and reference of theirs resolved.
#include <expat.h>
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "app/AdminPolicy.h"

using namespace pellaro;

namespace {

// One parsed XML element: its local name, its attributes keyed by local name, and the children it
// owns. parent lets the parser climb back up at each end tag.
struct Element {
    std::string name;
    std::map<std::string, std::string> attributes;
    Element* parent = nullptr;
    std::vector<std::unique_ptr<Element>> children;

    // A missing attribute reads as empty, so checks can compare values without first testing
    // whether they are present.
    std::string Attribute(const std::string& key) const {
        const auto found = attributes.find(key);
        return found == attributes.end() ? "" : found->second;
    }
    // Every element below this one with this name, in document order.
    void Collect(const std::string& wanted, std::vector<const Element*>& found) const {
        // Depth first, so the matching descendants of a match come right after it.
        for (const auto& child : children) {
            if (child->name == wanted) found.push_back(child.get());
            child->Collect(wanted, found);
        }
    }
    std::vector<const Element*> All(const std::string& wanted) const {
        std::vector<const Element*> found;
        Collect(wanted, found);
        return found;
    }
};

// root is a nameless holder whose child is the file's top element; current is where the next start
// tag attaches.
struct Document {
    Element root;
    Element* current = &root;
    std::string error;
};

// The element's name without its namespace (expat reports "uri|name").
std::string LocalName(const char* name) {
    const std::string text = name;
    const size_t bar = text.rfind('|');
    return bar == std::string::npos ? text : text.substr(bar + 1);
}

Document Parse(const std::string& path) {
    Document document;
    std::ifstream file(path, std::ios::binary);
    std::stringstream bytes;
    bytes << file.rdbuf();
    const std::string text = bytes.str();
    // A file that cannot be opened and an empty file both give this error, so the tests stop
    // rather than check an empty tree.
    if (text.empty()) {
        document.error = "cannot read " + path;
        return document;
    }
    // Given a separator, expat reports namespaced names as "uri|name", and LocalName strips the
    // part before the bar.
    XML_Parser parser = XML_ParserCreateNS(nullptr, '|');
    XML_SetUserData(parser, &document);
    XML_SetElementHandler(
        parser,
        [](void* data, const char* name, const char** attributes) {
            auto& doc = *static_cast<Document*>(data);
            auto element = std::make_unique<Element>();
            element->name = LocalName(name);
            element->parent = doc.current;
            // expat passes attributes as a null-terminated array of alternating names and values.
            for (int i = 0; attributes[i]; i += 2) {
                element->attributes[LocalName(attributes[i])] = attributes[i + 1];
            }
            doc.current->children.push_back(std::move(element));
            // The new element becomes current, so its children and its end tag refer to it.
            doc.current = doc.current->children.back().get();
        },
        [](void* data, const char*) {
            auto& doc = *static_cast<Document*>(data);
            doc.current = doc.current->parent;
        });
    // The whole text is parsed in one call with the final flag set, so an element still open at
    // the end is an error.
    if (XML_Parse(parser, text.data(), static_cast<int>(text.size()), 1) == XML_STATUS_ERROR) {
        document.error = path + ":" + std::to_string(XML_GetCurrentLineNumber(parser)) + ": " +
                         XML_ErrorString(XML_GetErrorCode(parser));
    }
    XML_ParserFree(parser);
    return document;
}

// "$(string.X)" -> "X" for the kind "string"; empty for another text.
std::string Reference(const std::string& text, const std::string& kind) {
    const std::string start = "$(" + kind + ".";
    if (!text.starts_with(start) || !text.ends_with(")")) return "";
    // Example: "$(string.A_b)" with kind "string" has the 9-character start "$(string.", so the
    // result is the 3 characters between that start and the closing parenthesis.
    return text.substr(start.size(), text.size() - start.size() - 1);
}

const std::string kTemplates = std::string(PELLARO_SOURCE_DIR) + "/packaging/PolicyDefinitions/";

}  // namespace

TEST(PolicyTemplates, WriteExactlyTheNamesTheProgramReads) {
    const Document admx = Parse(kTemplates + "Pellaro.admx");
    ASSERT_EQ(admx.error, "");
    // Each value a policy writes: "key|name" and whether it is a number.
    std::map<std::string, bool> written;
    std::set<std::string> listKeys;
    for (const Element* policy : admx.root.All("policy")) {
        const std::string key = policy->Attribute("key");
        // Every policy must apply to both machine and user.
        EXPECT_EQ(policy->Attribute("class"), "Both") << policy->Attribute("name");
        if (!policy->Attribute("valueName").empty()) {
            // A policy's own value counts as a number when it holds any decimal element.
            const bool number = !policy->All("decimal").empty();
            written[key + "|" + policy->Attribute("valueName")] = number;
        }
        for (const Element* choice : policy->All("enum")) {
            const std::string own = choice->Attribute("key");
            // An enum item writes under its own key when it has one, and otherwise under the
            // policy's key. It counts as a number unless it holds a string element.
            written[(own.empty() ? key : own) + "|" + choice->Attribute("valueName")] =
                choice->All("string").empty();
        }
        // List elements write whole keys, which are compared separately from single values.
        for (const Element* list : policy->All("list")) listKeys.insert(list->Attribute("key"));
    }
    std::map<std::string, bool> read;
    for (const PolicyValueName& value : kPolicyValueNames) {
        // The program reads every value under one key path, so each key a template writes must
        // equal that path.
        read[std::string(kPolicyKeyPath) + "|" + value.name] = value.number;
    }
    std::set<std::string> readLists;
    for (const char* list : kPolicyListKeys)
        readLists.insert(std::string(kPolicyKeyPath) + "\\" + list);
    // Map equality checks both directions and also whether each name is a number or text.
    EXPECT_EQ(written, read);
    EXPECT_EQ(listKeys, readLists);
}

TEST(PolicyTemplates, EveryReferenceResolves) {
    const Document admx = Parse(kTemplates + "Pellaro.admx");
    const Document adml = Parse(kTemplates + "en-US/Pellaro.adml");
    ASSERT_EQ(admx.error, "");
    ASSERT_EQ(adml.error, "");
    std::set<std::string> strings, presentations;
    for (const Element* string : adml.root.All("string")) {
        // insert reports false for a repeated id, so every string id must be unique.
        EXPECT_TRUE(strings.insert(string->Attribute("id")).second) << string->Attribute("id");
    }
    std::map<std::string, const Element*> presentationOf;
    for (const Element* presentation : adml.root.All("presentation")) {
        // A repeated presentation id keeps only the last one.
        presentationOf[presentation->Attribute("id")] = presentation;
    }
    std::set<std::string> categories, supported;
    for (const Element* category : admx.root.All("category")) {
        categories.insert(category->Attribute("name"));
    }
    for (const Element* definition : admx.root.All("definition")) {
        supported.insert(definition->Attribute("name"));
    }

    // Every attribute that names a string or a presentation, anywhere.
    std::vector<const Element*> everything = {&admx.root};
    // everything grows while it is walked by index, which gives a breadth-first visit of the whole
    // admx tree; indexing stays valid across the push_back calls, where iterators would not.
    for (size_t i = 0; i < everything.size(); ++i) {
        for (const auto& child : everything[i]->children) everything.push_back(child.get());
        for (const auto& [name, value] : everything[i]->attributes) {
            // A value that is not a reference gives an empty name and is skipped.
            const std::string string = Reference(value, "string");
            if (!string.empty()) {
                EXPECT_TRUE(strings.contains(string)) << value;
            }
            const std::string presentation = Reference(value, "presentation");
            if (!presentation.empty()) {
                EXPECT_TRUE(presentationOf.contains(presentation)) << value;
            }
        }
    }
    for (const Element* policy : admx.root.All("policy")) {
        const std::string name = policy->Attribute("name");
        for (const Element* ref : policy->All("parentCategory")) {
            EXPECT_TRUE(categories.contains(ref->Attribute("ref"))) << name;
        }
        for (const Element* ref : policy->All("supportedOn")) {
            EXPECT_TRUE(supported.contains(ref->Attribute("ref"))) << name;
        }
        // The presentation's controls and the policy's elements, one to one.
        std::set<std::string> elementIds;
        // Only elements that carry an id can be shown by a presentation control.
        for (const auto& kind : {"enum", "list", "text", "decimal", "boolean"}) {
            for (const Element* element : policy->All(kind)) {
                if (!element->Attribute("id").empty()) elementIds.insert(element->Attribute("id"));
            }
        }
        const std::string presentation =
            Reference(policy->Attribute("presentation"), "presentation");
        std::set<std::string> refIds;
        // A policy with no presentation, or one whose presentation does not resolve, leaves refIds
        // empty, so it passes only if it has no elements with an id.
        if (!presentation.empty() && presentationOf.contains(presentation)) {
            std::vector<const Element*> controls = {presentationOf[presentation]};
            for (size_t i = 0; i < controls.size(); ++i) {
                for (const auto& child : controls[i]->children) controls.push_back(child.get());
                if (!controls[i]->Attribute("refId").empty()) {
                    refIds.insert(controls[i]->Attribute("refId"));
                }
            }
        }
        // Compared as sets, so both a control pointing at a missing element and an element with no
        // control fail.
        EXPECT_EQ(refIds, elementIds) << name;
    }
}

// A broken file is found: the checks above would pass nothing by mistake.
TEST(PolicyTemplates, AMalformedFileIsRefused) {
    const std::string path = testing::TempDir() + "broken.admx";
    // The policies element is never closed, so expat must report an error.
    std::ofstream(path) << "<policyDefinitions><policies></policyDefinitions>";
    EXPECT_NE(Parse(path).error, "");
    // Without the failure check above, a broken file would yield no elements and every loop over
    // them would pass.
    EXPECT_EQ(Reference("$(string.A_b)", "string"), "A_b");
    EXPECT_EQ(Reference("$(presentation.A)", "string"), "");
}
