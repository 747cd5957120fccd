#pragma once
// Reading generated pages the way a browser does: libxml2's HTML parser
// turns a page into a small element tree that tests can query (entities
// decoded, attribute values as the browser sees them).
#include <libxml/HTMLparser.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace pictaro::test {

struct HtmlElement {
  std::string Tag;  // lower case; "#text" for text nodes
  std::map<std::string, std::string> Attr;
  std::string Text;  // for text nodes
  std::vector<HtmlElement> Children;

  std::string AttrOr(const std::string& name, const std::string& def = "") const {
    auto it = Attr.find(name);
    return it == Attr.end() ? def : it->second;
  }
  bool Has(const std::string& name) const { return Attr.count(name) > 0; }
  // The text content of the element and everything inside it.
  std::string InnerText() const {
    if (Tag == "#text") return Text;
    std::string t;
    for (const auto& c : Children) t += c.InnerText();
    return t;
  }
  // InnerText without the spaces and line breaks around it.
  std::string TrimmedText() const {
    std::string t = InnerText();
    const char* ws = " \t\r\n";
    auto b = t.find_first_not_of(ws);
    if (b == std::string::npos) return {};
    return t.substr(b, t.find_last_not_of(ws) - b + 1);
  }
  // Every element with `tag` inside this one (depth first, document order).
  std::vector<const HtmlElement*> All(const std::string& tag) const {
    std::vector<const HtmlElement*> out;
    Collect(tag, out);
    return out;
  }
  // Direct children with `tag`.
  std::vector<const HtmlElement*> Kids(const std::string& tag) const {
    std::vector<const HtmlElement*> out;
    for (const auto& c : Children)
      if (c.Tag == tag) out.push_back(&c);
    return out;
  }

 private:
  void Collect(const std::string& tag, std::vector<const HtmlElement*>& out) const {
    for (const auto& c : Children) {
      if (c.Tag == tag) out.push_back(&c);
      c.Collect(tag, out);
    }
  }
};

namespace html_detail {
inline std::string Str(const xmlChar* s) { return s ? reinterpret_cast<const char*>(s) : ""; }

inline HtmlElement Convert(xmlNode* node) {
  HtmlElement e;
  if (node->type == XML_TEXT_NODE || node->type == XML_CDATA_SECTION_NODE) {
    e.Tag = "#text";
    e.Text = Str(node->content);
    return e;
  }
  e.Tag = Str(node->name);
  for (xmlAttr* a = node->properties; a; a = a->next) {
    xmlChar* v = xmlNodeListGetString(node->doc, a->children, 1);
    e.Attr[Str(a->name)] = Str(v);
    xmlFree(v);
  }
  for (xmlNode* c = node->children; c; c = c->next)
    if (c->type == XML_ELEMENT_NODE || c->type == XML_TEXT_NODE || c->type == XML_CDATA_SECTION_NODE)
      e.Children.push_back(Convert(c));
  return e;
}
}  // namespace html_detail

// The document as a tree whose root holds the <html> element. The page is
// read as UTF-8.
inline HtmlElement ParseHtml(const std::string& text) {
  std::unique_ptr<xmlDoc, void (*)(xmlDoc*)> doc(
      htmlReadMemory(text.data(), static_cast<int>(text.size()), "page.html", "UTF-8",
                     HTML_PARSE_NOERROR | HTML_PARSE_NOWARNING | HTML_PARSE_NONET),
      xmlFreeDoc);
  HtmlElement root;
  root.Tag = "#document";
  if (!doc) return root;
  for (xmlNode* n = doc->children; n; n = n->next)
    if (n->type == XML_ELEMENT_NODE) root.Children.push_back(html_detail::Convert(n));
  return root;
}

}  // namespace pictaro::test
