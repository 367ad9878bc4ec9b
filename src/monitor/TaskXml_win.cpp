#include "monitor/TaskXml_win.h"

#include <utility>

#include "win32/WideText.h"

namespace pellaro {

namespace {

// MSXML 6's document, the one whose XPath takes namespaces, and its
// interface (MinGW's import libraries do not carry these two).
const CLSID kDomDocument60 = {
    0x88d96a05, 0xf192, 0x11d4, {0xa6, 0x5f, 0x00, 0x40, 0x96, 0x32, 0x51, 0xe5}};
const IID kDomDocument2 = {
    0x2933bf95, 0x7b36, 0x11d2, {0xb2, 0x0e, 0x00, 0xc0, 0x4f, 0x98, 0x3e, 0x60}};

std::string TextOf(IXMLDOMNode* node) {
    BSTR text = nullptr;
    if (!node || FAILED(node->get_text(&text)) || !text) return {};
    std::string result = Narrow(std::wstring_view(text, SysStringLen(text)));
    SysFreeString(text);
    return result;
}

std::string NameOf(IXMLDOMNode* node) {
    BSTR name = nullptr;
    if (FAILED(node->get_baseName(&name)) || !name) return {};
    std::string result = Narrow(std::wstring_view(name, SysStringLen(name)));
    SysFreeString(name);
    return result;
}

std::string ChildText(IXMLDOMNode* node, const wchar_t* path) {
    ComPtr<IXMLDOMNode> child;
    if (node->selectSingleNode(Bstr(path).get(), child.put()) != S_OK) return {};
    return TextOf(child.get());
}

// Each node of the query, in document order.
template <typename Visit>
void ForEachNode(IXMLDOMNode* node, const wchar_t* query, Visit visit) {
    ComPtr<IXMLDOMNodeList> list;
    if (node->selectNodes(Bstr(query).get(), list.put()) != S_OK || !list) return;
    long count = 0;
    list->get_length(&count);
    for (long i = 0; i < count; ++i) {
        ComPtr<IXMLDOMNode> item;
        if (list->get_item(i, item.put()) == S_OK && item) visit(item.get());
    }
}

}  // namespace

IXMLDOMDocument2* TaskXmlParser::Document() const {
    if (std::exchange(made_, true)) return document_.get();
    if (FAILED(CoCreateInstance(kDomDocument60, nullptr, CLSCTX_INPROC_SERVER, kDomDocument2,
                                document_.out()))) {
        return nullptr;
    }
    document_->put_async(VARIANT_FALSE);
    document_->put_resolveExternals(VARIANT_FALSE);
    document_->put_validateOnParse(VARIANT_FALSE);
    return document_.get();
}

std::optional<TaskFacts> TaskXmlParser::Parse(std::wstring_view xml, std::string* problem) const {
    IXMLDOMDocument2* const document = Document();
    if (!document) {
        if (problem) *problem = "MSXML 6 is not available";
        return std::nullopt;
    }
    if (xml.starts_with(L'\xFEFF')) xml.remove_prefix(1);
    VARIANT_BOOL loaded = VARIANT_FALSE;
    if (document->loadXML(Bstr(std::wstring(xml)).get(), &loaded) != S_OK || !loaded) {
        if (problem) *problem = "not a task's XML";
        return std::nullopt;
    }
    VARIANT language;
    VariantInit(&language);
    language.vt = VT_BSTR;
    language.bstrVal = SysAllocString(L"XPath");
    document->setProperty(Bstr(L"SelectionLanguage").get(), language);
    VariantClear(&language);
    VARIANT namespaces;
    VariantInit(&namespaces);
    namespaces.vt = VT_BSTR;
    namespaces.bstrVal =
        SysAllocString(L"xmlns:t='http://schemas.microsoft.com/windows/2004/02/mit/task'");
    document->setProperty(Bstr(L"SelectionNamespaces").get(), namespaces);
    VariantClear(&namespaces);

    ComPtr<IXMLDOMNode> task;
    if (document->selectSingleNode(Bstr(L"/t:Task").get(), task.put()) != S_OK) {
        if (problem) *problem = "not a task's XML";
        return std::nullopt;
    }
    TaskFacts facts;
    facts.enabled = ChildText(task.get(), L"t:Settings/t:Enabled") != "false";
    ForEachNode(task.get(), L"t:Triggers/*", [&](IXMLDOMNode* trigger) {
        if (ChildText(trigger, L"t:Enabled") == "false") return;
        std::string schedule;
        ForEachNode(trigger, L"*", [&](IXMLDOMNode* child) {
            const std::string name = NameOf(child);
            if (name.starts_with("ScheduleBy")) schedule = name;
        });
        facts.triggers.push_back(TriggerText(NameOf(trigger), schedule));
    });
    ForEachNode(task.get(), L"t:Actions/t:Exec", [&](IXMLDOMNode* exec) {
        facts.actions.push_back({ChildText(exec, L"t:Command"), ChildText(exec, L"t:Arguments")});
    });
    return facts;
}

std::optional<TaskFacts> ParseTaskXml(std::wstring_view xml, std::string* problem) {
    return TaskXmlParser().Parse(xml, problem);
}

}  // namespace pellaro
