// Generated documents, written with all five functions and read back by XML
// parsers this project did not write: GLib's GMarkupParser and expat.
//
// Every run draws the same documents, from a fixed seed, so that a build is
// reproducible. XMLTAG_SEED=random draws new ones; XMLTAG_SEED=N replays
// the one document a failure names.

#include "attribute_list.h"
#include "log_capture.h"
#include "xmltag.h"

#include <expat.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <random>
#include <string>
#include <utility>
#include <vector>

namespace {

constexpr int kDocuments = 400;

struct Node {
  enum Kind { kParent, kEmpty, kText } kind = kParent;
  std::string name;
  std::vector<std::pair<std::string, std::string>> attributes;
  std::string text;
  std::vector<Node> children;
};

// An unambiguous dump of a tree: lengths before every string.
void Dump(const Node &node, std::string &out) {
  auto put = [&out](const std::string &s) {
    out += std::to_string(s.size()) + ':' + s;
  };
  out += '(';
  put(node.name);
  for (const auto &[key, value] : node.attributes) {
    out += " @";
    put(key);
    out += '=';
    put(value);
  }
  if (node.kind == Node::kText) {
    out += " #";
    put(node.text);
  }
  for (const Node &child : node.children)
    Dump(child, out);
  out += ')';
}

std::string Dump(const Node &node) {
  std::string out;
  Dump(node, out);
  return out;
}

// Draws names, values and trees from one seeded engine.
class Generator {
public:
  Generator(unsigned seed, bool controls) : rng_(seed), controls_(controls) {}

  Node Tree(int levels) {
    Node node;
    node.name = Pick(kNames);
    int kind = levels == 0 ? Below(2) + 1 : Below(4);
    if (kind == 2) { // a text element has no attributes
      node.kind = Node::kText;
      node.text = Value();
      return node;
    }
    int attributes = Below(4);
    for (int i = 0; i < attributes; ++i)
      node.attributes.emplace_back("k" + std::to_string(i) + Pick(kNames),
                                   Value());
    if (kind == 1) {
      node.kind = Node::kEmpty;
    } else {
      node.kind = Node::kParent;
      int children = Below(5);
      for (int i = 0; i < children; ++i)
        node.children.push_back(Tree(levels - 1));
    }
    return node;
  }

  int Below(int n) {
    return std::uniform_int_distribution<int>(0, n - 1)(rng_);
  }

private:
  template <size_t N> const char *Pick(const char *const (&from)[N]) {
    return from[Below(N)];
  }

  // Strings mixing every class of character the escaping treats apart.
  std::string Value() {
    static const char *const kPlain[] = {"a", "Z", "7", " ",  "-", "x y", "=",
                                         "/", ";", "#", "]]", "?", "\\"};
    static const char *const kMarkup[] = {"&", "<", ">", "'", "\""};
    static const char *const kWhitespace[] = {"\t", "\n", "\r", "\r\n"};
    static const char *const kMultibyte[] = {
        "\xc3\xa9",         "\xe2\x82\xac",
        "\xf0\x9d\x84\x9e", "\xe6\x97\xa5\xe6\x9c\xac",
        "\xc2\x85",         "\xc2\xa0",
        "\xef\xbf\xbd"};
    static const char *const kControls[] = {
        "\x01", "\x08",     "\x0b",     "\x0c",     "\x0e",    "\x1f",
        "\x7f", "\xc2\x80", "\xc2\x84", "\xc2\x86", "\xc2\x9f"};
    std::string s;
    int pieces = Below(8);
    for (int i = 0; i < pieces; ++i) {
      switch (Below(controls_ ? 5 : 4)) {
      case 0:
        s += Pick(kPlain);
        break;
      case 1:
        s += Pick(kMarkup);
        break;
      case 2:
        s += Pick(kWhitespace);
        break;
      case 3:
        s += Pick(kMultibyte);
        break;
      default:
        s += Pick(kControls);
        break;
      }
    }
    return s;
  }

  static constexpr const char *kNames[] = {
      "item", "a", "x-y", "n.1", "ns:tag", "_u", "\xc3\xa9t\xc3\xa9"};

  std::mt19937 rng_;
  bool controls_;
};

// Writes a tree with the library, giving attributes in the start call's
// list (with dropped null-valued pairs among them), one at a time, or both.
class Writer {
public:
  Writer(GString *out, Generator &gen) : out_(out), gen_(gen) {}

  void Write(const Node &node) {
    if (node.kind == Node::kText) {
      ASSERT_TRUE(xml_tag_text_element(out_, node.name.c_str(),
                                       node.text.c_str(), &depth_));
      return;
    }
    size_t listed = gen_.Below(static_cast<int>(node.attributes.size()) + 1);
    std::vector<const char *> list;
    for (size_t i = 0; i < listed; ++i) {
      if (gen_.Below(3) == 0) { // a pair the library must drop
        list.push_back("dropped");
        list.push_back(nullptr);
      }
      list.push_back(node.attributes[i].first.c_str());
      list.push_back(node.attributes[i].second.c_str());
    }
    bool self_closing = node.kind == Node::kEmpty;
    bool close_now = listed == node.attributes.size() && gen_.Below(2);
    ASSERT_TRUE(Start(node.name.c_str(), close_now, self_closing, list));
    for (size_t i = listed; i < node.attributes.size(); ++i)
      xml_tag_append_key_value_attribute(out_, node.attributes[i].first.c_str(),
                                         node.attributes[i].second.c_str());
    if (!close_now)
      xml_tag_append_end_element_tag(out_, &depth_, self_closing, TRUE);

    if (node.kind == Node::kParent) {
      for (const Node &child : node.children)
        Write(child);
      ASSERT_TRUE(xml_tag_end_element(out_, node.name.c_str(), &depth_, TRUE));
    }
  }

  gint depth() const {
    return depth_;
  }

private:
  gboolean Start(const char *name, bool close, bool self_closing,
                 const std::vector<const char *> &l) {
    return attribute_list::CallWithList(l, [&](auto... pairs) {
      return xml_tag_start_element(out_, name, &depth_, close, self_closing,
                                   TRUE, pairs..., NULL);
    });
  }

  GString *out_;
  Generator &gen_;
  gint depth_ = 0;
};

// Builds a tree from parser events; element names and attributes as the
// parser reports them, text only for elements without children.
class TreeBuilder {
public:
  void Start(const char *name,
             std::vector<std::pair<std::string, std::string>> attributes) {
    Node node;
    node.name = name;
    node.attributes = std::move(attributes);
    CheckIndent();
    stack_.push_back(std::move(node));
    pending_.clear();
  }

  void End() {
    Node node = std::move(stack_.back());
    stack_.pop_back();
    if (!node.children.empty()) {
      CheckIndent();
    } else if (pending_.empty()) {
      node.kind = Node::kEmpty;
    } else {
      node.kind = Node::kText;
      node.text = pending_;
    }
    pending_.clear();
    if (stack_.empty())
      root_ = std::move(node);
    else {
      stack_.back().children.push_back(std::move(node));
      stack_.back().kind = Node::kParent;
    }
  }

  void Text(const char *text, size_t len) {
    pending_.append(text, len);
  }

  // Each tag that starts a line is indented two spaces per open element:
  // the whitespace the parser reported before it ends in that many spaces.
  void CheckIndent() {
    size_t line_start = pending_.rfind('\n');
    if (line_start == std::string::npos && stack_.empty())
      return; // the root, at the start of the document
    std::string indent = pending_.substr(line_start + 1);
    EXPECT_EQ(indent, std::string(2 * stack_.size(), ' '))
        << "wrong indentation before a tag at depth " << stack_.size();
  }

  Node root_;

private:
  std::vector<Node> stack_;
  std::string pending_;
};

// A parser cannot tell an empty text element from an empty element, nor an
// element whose children are missing from one holding a line end and the
// indentation of its end tag: the written tree says which was meant.
void AlignEmptyElements(const Node &written, Node &parsed, size_t level = 0) {
  if (written.kind == Node::kText && written.text.empty() &&
      parsed.kind == Node::kEmpty)
    parsed.kind = Node::kText;
  if (written.kind == Node::kParent && written.children.empty() &&
      parsed.kind == Node::kText) {
    EXPECT_EQ(parsed.text, "\n" + std::string(2 * level, ' '))
        << "end tag of a childless element misplaced";
    parsed.kind = Node::kParent;
    parsed.text.clear();
  }
  for (size_t i = 0; i < written.children.size() && i < parsed.children.size();
       ++i)
    AlignEmptyElements(written.children[i], parsed.children[i], level + 1);
}

Node ParseWithGMarkup(const std::string &doc, std::string &error) {
  static const GMarkupParser parser = {
      [](GMarkupParseContext *, const gchar *name, const gchar **keys,
         const gchar **values, gpointer self, GError **) {
        std::vector<std::pair<std::string, std::string>> attributes;
        for (int i = 0; keys[i]; ++i)
          attributes.emplace_back(keys[i], values[i]);
        static_cast<TreeBuilder *>(self)->Start(name, std::move(attributes));
      },
      [](GMarkupParseContext *, const gchar *, gpointer self, GError **) {
        static_cast<TreeBuilder *>(self)->End();
      },
      [](GMarkupParseContext *, const gchar *text, gsize len, gpointer self,
         GError **) { static_cast<TreeBuilder *>(self)->Text(text, len); },
      nullptr, nullptr};
  TreeBuilder builder;
  GMarkupParseContext *context = g_markup_parse_context_new(
      &parser, static_cast<GMarkupParseFlags>(0), &builder, nullptr);
  GError *gerror = nullptr;
  if (!g_markup_parse_context_parse(context, doc.data(),
                                    static_cast<gssize>(doc.size()), &gerror) ||
      !g_markup_parse_context_end_parse(context, &gerror)) {
    error = gerror->message;
    g_error_free(gerror);
  }
  g_markup_parse_context_free(context);
  return builder.root_;
}

Node ParseWithExpat(const std::string &doc, std::string &error) {
  TreeBuilder builder;
  XML_Parser parser = XML_ParserCreate("UTF-8");
  XML_SetUserData(parser, &builder);
  XML_SetElementHandler(
      parser,
      [](void *self, const XML_Char *name, const XML_Char **atts) {
        std::vector<std::pair<std::string, std::string>> attributes;
        for (int i = 0; atts[i]; i += 2)
          attributes.emplace_back(atts[i], atts[i + 1]);
        static_cast<TreeBuilder *>(self)->Start(name, std::move(attributes));
      },
      [](void *self, const XML_Char *) {
        static_cast<TreeBuilder *>(self)->End();
      });
  XML_SetCharacterDataHandler(
      parser, [](void *self, const XML_Char *s, int len) {
        static_cast<TreeBuilder *>(self)->Text(s, static_cast<size_t>(len));
      });
  if (XML_Parse(parser, doc.data(), static_cast<int>(doc.size()), 1) ==
      XML_STATUS_ERROR) {
    error = std::string(XML_ErrorString(XML_GetErrorCode(parser))) +
            " at line " + std::to_string(XML_GetCurrentLineNumber(parser));
  }
  XML_ParserFree(parser);
  return builder.root_;
}

// XML 1.0 end-of-line handling: CR LF and lone CR read as LF.
std::string NormalizeLineEnds(const std::string &s) {
  std::string out;
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '\r') {
      out += '\n';
      if (i + 1 < s.size() && s[i + 1] == '\n')
        ++i;
    } else {
      out += s[i];
    }
  }
  return out;
}

// What an XML 1.0 parser must give back for a tree: line ends normalized
// everywhere, and tab and line feed in attribute values read as spaces.
Node AsXml10ReadsIt(Node node) {
  for (auto &[key, value] : node.attributes) {
    value = NormalizeLineEnds(value);
    for (char &c : value)
      if (c == '\t' || c == '\n')
        c = ' ';
  }
  node.text = NormalizeLineEnds(node.text);
  for (Node &child : node.children)
    child = AsXml10ReadsIt(std::move(child));
  return node;
}

constexpr unsigned kFixedSeed = 20260101;

// The seed of the first document, and how many documents to draw.
struct Seeds {
  unsigned base;
  int documents;
};

Seeds SeedsToRun() {
  const char *env = std::getenv("XMLTAG_SEED");
  if (env == nullptr || *env == '\0')
    return {kFixedSeed, kDocuments};
  if (std::string(env) == "random")
    return {std::random_device{}(), kDocuments};
  return {static_cast<unsigned>(std::strtoul(env, nullptr, 0)), 1};
}

struct Parser {
  const char *name;
  bool controls; // whether documents may hold control characters
  Node (*parse)(const std::string &, std::string &);
  Node (*expect)(Node);
};

void PrintTo(const Parser &p, std::ostream *os) {
  *os << p.name;
}

class RoundTrip : public ::testing::TestWithParam<Parser> {};

TEST_P(RoundTrip, ParserReadsBackWhatWasWritten) {
  const Parser &p = GetParam();
  const Seeds seeds = SeedsToRun();
  LogCapture log;

  for (int i = 0; i < seeds.documents; ++i) {
    const unsigned seed = seeds.base + static_cast<unsigned>(i);
    SCOPED_TRACE("replay with XMLTAG_SEED=" + std::to_string(seed));
    Generator gen(seed, p.controls);
    Node tree = gen.Tree(gen.Below(5));

    GString *out = g_string_new(nullptr);
    Writer writer(out, gen);
    writer.Write(tree);
    std::string doc(out->str, out->len);
    g_string_free(out, TRUE);
    ASSERT_EQ(writer.depth(), 0);

    std::string error;
    Node parsed = p.parse(doc, error);
    ASSERT_EQ(error, "") << p.name << " rejected:\n" << doc;
    AlignEmptyElements(tree, parsed);
    ASSERT_EQ(Dump(parsed), Dump(p.expect(tree))) << "document:\n" << doc;
    if (HasFailure())
      break;
  }
  EXPECT_TRUE(log.messages().empty()) << log.messages().front();
}

INSTANTIATE_TEST_SUITE_P(
    Parsers, RoundTrip,
    ::testing::Values(Parser{"GMarkup", true, ParseWithGMarkup, AsXml10ReadsIt},
                      Parser{"Expat", false, ParseWithExpat, AsXml10ReadsIt}),
    [](const ::testing::TestParamInfo<Parser> &info) {
      return std::string(info.param.name);
    });

} // namespace
