// The edges where copying and escaping code goes wrong by one: inputs that
// end where readable memory ends, strings whose spare capacity is exactly
// used up, every width the indentation code treats on its own, and text in
// which controls, C2 pairs and other bytes that change come before and
// after markup.

#include "xmltag_fixture.h"

#include <gtest/gtest.h>

#include <sys/mman.h>
#include <unistd.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace {

// After every call: the length leaves room for the terminator, and the
// terminator is there.
void ExpectTerminated(const GString *s) {
  EXPECT_LT(s->len, s->allocated_len);
  EXPECT_EQ(s->str[s->len], '\0');
}

// One readable page between two that are not: a string copied to its
// start has unreadable memory right before its first byte, and one copied
// to its end has its terminator as the last readable byte.
class GuardedPage {
public:
  GuardedPage() : size_(static_cast<size_t>(sysconf(_SC_PAGESIZE))) {
    void *map = mmap(nullptr, 3 * size_, PROT_READ | PROT_WRITE,
                     MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (map == MAP_FAILED)
      std::abort();
    base_ = static_cast<char *>(map);
    if (mprotect(base_, size_, PROT_NONE) != 0 ||
        mprotect(base_ + 2 * size_, size_, PROT_NONE) != 0)
      std::abort();
  }
  ~GuardedPage() {
    munmap(base_, 3 * size_);
  }
  GuardedPage(const GuardedPage &) = delete;
  GuardedPage &operator=(const GuardedPage &) = delete;

  const char *AtStart(const std::string &s) {
    char *page = base_ + size_;
    std::memset(page, 'X', size_);
    std::memcpy(page, s.c_str(), s.size() + 1);
    return page;
  }

  const char *AtEnd(const std::string &s) {
    char *page = base_ + size_;
    std::memset(page, 'X', size_);
    char *at = page + size_ - (s.size() + 1);
    std::memcpy(at, s.c_str(), s.size() + 1);
    return at;
  }

private:
  size_t size_;
  char *base_;
};

// A call with one guarded input, and the text it must append given that
// input's bytes.
struct GuardedCall {
  const char *what;
  std::function<void(GString *, const char *)> call;
  std::function<std::string(const std::string &)> expected;
};

const GuardedCall kGuardedCalls[] = {
    {"start element name",
     [](GString *s, const char *in) {
       xml_tag_start_element(s, in, nullptr, TRUE, FALSE, FALSE, "k", "v",
                             NULL);
     },
     [](const std::string &in) { return "<" + in + " k=\"v\">"; }},
    {"list key",
     [](GString *s, const char *in) {
       xml_tag_start_element(s, "e", nullptr, FALSE, FALSE, FALSE, in, "v",
                             NULL);
     },
     [](const std::string &in) { return "<e " + in + "=\"v\""; }},
    {"list value",
     [](GString *s, const char *in) {
       xml_tag_start_element(s, "e", nullptr, FALSE, FALSE, FALSE, "k", in,
                             NULL);
     },
     [](const std::string &in) { return "<e k=\"" + GlibEscaped(in) + "\""; }},
    {"attribute key",
     [](GString *s, const char *in) {
       xml_tag_append_key_value_attribute(s, in, "v");
     },
     [](const std::string &in) { return " " + in + "=\"v\""; }},
    {"attribute value",
     [](GString *s, const char *in) {
       xml_tag_append_key_value_attribute(s, "k", in);
     },
     [](const std::string &in) { return " k=\"" + GlibEscaped(in) + "\""; }},
    {"end element name",
     [](GString *s, const char *in) {
       xml_tag_end_element(s, in, nullptr, FALSE);
     },
     [](const std::string &in) { return "</" + in + ">\n"; }},
    {"text element name",
     [](GString *s, const char *in) {
       xml_tag_text_element(s, in, "t", nullptr);
     },
     [](const std::string &in) { return "<" + in + ">t</" + in + ">\n"; }},
    {"text",
     [](GString *s, const char *in) {
       xml_tag_text_element(s, "e", in, nullptr);
     },
     [](const std::string &in) { return "<e>" + GlibEscaped(in) + "</e>\n"; }},
};

// Bytes of every kind an input is made of: repeated to each length.
const char *const kFillings[] = {
    "a", "&", "a\"b<", "\xc3\xa9", "\xe6\x97\xa5", "\xc2\x80<", "\x01"};

// Every length from 0 to five blocks (runs of whole blocks are read two at
// a time), against either guard, each input of each function, in a string
// with room to spare and in one that must first measure and grow: a read
// of one byte before an input or past its terminator crashes the test.
TEST(Boundaries, NoReadOutsideAnyInput) {
  GuardedPage page;
  for (const GuardedCall &c : kGuardedCalls)
    for (const char *filling : kFillings)
      for (size_t len = 0; len <= 80; ++len)
        for (bool at_end : {false, true})
          for (gsize room : {4096, 0}) {
            std::string in;
            while (in.size() < len)
              in += filling;
            in.resize(len);
            SCOPED_TRACE(std::string(c.what) + ", " + std::to_string(len) +
                         " bytes of \"" + filling + "\"" +
                         (at_end ? " before" : " after") + " the guard" +
                         (room == 0 ? ", growing" : ""));
            const char *guarded = at_end ? page.AtEnd(in) : page.AtStart(in);
            GString *s = g_string_sized_new(room);
            c.call(s, guarded);
            EXPECT_EQ(Text(s), c.expected(in));
            ExpectTerminated(s);
            g_string_free(s, TRUE);
            if (HasFailure())
              return;
          }
}

// A string whose buffer holds `buffer` bytes (a power of two, 64 or
// more), filled with 'x' so that `room` of them are free before the
// terminator's.
GString *WithRoom(gsize buffer, gsize room) {
  GString *s = g_string_sized_new(buffer - 1);
  EXPECT_EQ(s->allocated_len, buffer);
  const std::string fill(buffer - 1 - room, 'x');
  g_string_append_len(s, fill.data(), static_cast<gssize>(fill.size()));
  return s;
}

// Plain input is copied whole blocks at a time, two a round, for as many
// blocks as the room holds, and the walk falls back on measuring where
// the room runs out: each input of each function, of 3 to 9, 16, 17, 31
// to 33 and 40 whole blocks and lengths between, into every room from none
// to more than the output. The string must end as GLib's appender leaves the
// same string given the same bytes, text and capacity alike; a block copied
// past the room is a write past the buffer, which ASan and valgrind report.
TEST(Boundaries, LongPlainInputsIntoEveryRoom) {
  for (const GuardedCall &c : kGuardedCalls)
    for (size_t len : {48, 64, 80, 96, 112, 128, 144, 256, 272, 496, 512, 528,
                       640, 47, 49, 100, 255, 600}) {
      std::string in;
      while (in.size() < len)
        in += "abcdefghijklmnopqrstuvwxyz-0123456789.";
      in.resize(len);
      const std::string expected = c.expected(in);
      const gsize most = expected.size() + 32;
      const gsize buffer = gsize{1} << g_bit_storage(most);
      for (gsize room = 0; room <= most; ++room) {
        GString *s = WithRoom(buffer, room);
        c.call(s, in.c_str());
        GString *glib = WithRoom(buffer, room);
        g_string_append_len(glib, expected.data(),
                            static_cast<gssize>(expected.size()));
        EXPECT_EQ(Text(s), Text(glib));
        EXPECT_EQ(s->allocated_len, glib->allocated_len);
        ExpectTerminated(s);
        g_string_free(glib, TRUE);
        g_string_free(s, TRUE);
        if (HasFailure()) {
          ADD_FAILURE() << c.what << ", " << len << " bytes, " << room
                        << " bytes of room";
          return;
        }
      }
    }
}

// n copies of s.
std::string Times(size_t n, const std::string &s) {
  std::string out;
  for (size_t i = 0; i < n; ++i)
    out += s;
  return out;
}

// A text element's end tag copies its name again after the text's walk
// and "</": a name longer than a block tests the room for itself, and that
// test fails where the text's last block took most of the room the walk
// left. Names of 16 to 80 bytes after text whose last block (the text
// starts a block) holds fifteen bytes that become 48 to 90, into every
// room from none to more than the element: the end tag must carry the
// whole name.
TEST(Boundaries, LongNameAgainAfterTextEndingInEntities) {
  const struct {
    std::string text, escaped;
  } kTexts[] = {
      {Times(15, "\""), Times(15, "&quot;")},
      {Times(15, "\x1f"), Times(15, "&#x1f;")},
      {Times(7, "\xc2\x80") + "'", Times(7, "&#x80;") + "&apos;"},
      {Times(16, "a") + Times(15, "&"), Times(16, "a") + Times(15, "&amp;")},
  };
  std::string names;
  while (names.size() < 80)
    names += "a-name-longer-than-a-block.";
  for (const auto &t : kTexts)
    for (size_t len = 16; len <= 80; ++len) {
      alignas(16) char text[48];
      std::memcpy(text, t.text.c_str(), t.text.size() + 1);
      const std::string name = names.substr(0, len);
      const std::string element =
          "<" + name + ">" + t.escaped + "</" + name + ">\n";
      for (gsize room = 0; room <= element.size() + 32; ++room) {
        GString *s = WithRoom(512, room);
        const std::string before = Text(s);
        xml_tag_text_element(s, name.c_str(), text, nullptr);
        EXPECT_EQ(Text(s), before + element);
        ExpectTerminated(s);
        g_string_free(s, TRUE);
        if (HasFailure()) {
          ADD_FAILURE() << len << " bytes of name, " << room
                        << " bytes of room";
          return;
        }
      }
    }
}

// What values and text are made of, from the narrowest escaping to the
// widest (a markup character or a C0 control: one byte to six), UTF-8 of
// every length, C1 controls (two bytes to six) and DEL.
const char *const kEscapingCases[] = {
    "a",
    "\"",
    "'",
    "&",
    "<",
    ">",
    "a&b<c>d\"e'f",
    "\xc3\xa9",
    "\xe6\x97\xa5\xf0\x9f\x98\x80",
    "\xc2\x80",
    "\xc2\x9f\"",
    "a\x7f",
};

// A string of 256 bytes of buffer holding `before`, afresh for each call:
// a call that grew the buffer would leave the next one too much room.
GString *Filled(const std::string &before) {
  GString *s = g_string_sized_new(255);
  EXPECT_EQ(s->allocated_len, 256u);
  g_string_append(s, before.c_str());
  return s;
}

// A string whose buffer holds 256 bytes, filled to every length: the
// spare capacity runs from more than the widest escaping of a value needs
// down to nothing, across the limit at which it is escaped in one pass.
// A name of 47 bytes ends in its third block, the first whose room is
// tested apart from the tag's own test and can be the last one to pass; one
// of 100 is copied in whole blocks, two a round, up to the capacity.
TEST(Boundaries, WritesStopAtTheCapacity) {
  for (const char *unit : kEscapingCases)
    for (size_t len : {0, 1, 2, 5, 8, 15, 16, 17, 31, 32, 33, 40, 47, 100}) {
      std::string value;
      while (value.size() < len)
        value += unit;
      value.resize(len);
      for (size_t fill = 0; fill < 256; ++fill) {
        SCOPED_TRACE(std::to_string(len) + " bytes of \"" + unit + "\" after " +
                     std::to_string(fill));
        const std::string before(fill, 'x');
        GString *s = Filled(before);

        xml_tag_append_key_value_attribute(s, "k", value.c_str());
        EXPECT_EQ(Text(s), before + " k=\"" + GlibEscaped(value) + "\"");
        ExpectTerminated(s);

        g_string_free(s, TRUE);
        s = Filled(before);
        xml_tag_text_element(s, "e", value.c_str(), nullptr);
        EXPECT_EQ(Text(s), before + "<e>" + GlibEscaped(value) + "</e>\n");
        ExpectTerminated(s);

        // Names are copied, not escaped: the pieces around them must fill
        // the buffer exactly, too.
        g_string_free(s, TRUE);
        s = Filled(before);
        xml_tag_start_element(s, value.c_str(), nullptr, TRUE, TRUE, TRUE,
                              NULL);
        EXPECT_EQ(Text(s), before + "<" + value + "/>\n");
        ExpectTerminated(s);

        g_string_free(s, TRUE);
        s = Filled(before);
        xml_tag_end_element(s, value.c_str(), nullptr, FALSE);
        EXPECT_EQ(Text(s), before + "</" + value + ">\n");
        ExpectTerminated(s);
        g_string_free(s, TRUE);
        if (HasFailure())
          return;
      }
    }
}

// Each kind of call, with inputs that span blocks and need escaping, on a
// string holding every length of text from empty to past two growths: the
// call writes straight into the spare capacity where it fits and measures
// first where it may not, and either way the string must end with the
// capacity GLib gives a string of the same text fed the same bytes by its
// own appender. A piece near twice the capacity is where growing for a few
// bytes more than GLib would ends at the next power of two.
struct GrowingCall {
  const char *what;
  std::function<void(GString *)> call;
};

const GrowingCall kGrowingCalls[] = {
    {"start tag with attributes",
     [](GString *s) {
       gint depth = 3;
       xml_tag_start_element(s, "element-with-a-name", &depth, TRUE, FALSE,
                             TRUE, "first", "a value & more \xc3\xa9", "second",
                             "\"quoted\" <b>", "third", "", NULL);
     }},
    {"attribute",
     [](GString *s) {
       xml_tag_append_key_value_attribute(
           s, "key", "forty bytes of <value> & 'quotes' \x01\x7f");
     }},
    {"finish",
     [](GString *s) {
       xml_tag_append_end_element_tag(s, nullptr, TRUE, TRUE);
     }},
    {"end tag",
     [](GString *s) {
       gint depth = 20;
       xml_tag_end_element(s, "a-name-longer-than-one-block-of-sixteen", &depth,
                           TRUE);
     }},
    {"text element",
     [](GString *s) {
       gint depth = 1;
       xml_tag_text_element(s, "title", "plain text, then & and \xc2\x80",
                            &depth);
     }},
    {"text element near twice the capacity",
     [](GString *s) {
       static const std::string kText =
           std::string(150, 't') + " & <more> " + std::string(50, 'u');
       xml_tag_text_element(s, "long", kText.c_str(), nullptr);
     }},
};

// Compares s, which held `before` and then had one call appended, with a
// string of the same text that GLib's appender was given the same bytes:
// the same text, terminated, and the same capacity. Frees s.
void ExpectGrownAsGlibGrows(GString *s, const std::string &before) {
  GString *glib = g_string_new(before.c_str());
  g_string_append_len(glib, s->str + before.size(),
                      static_cast<gssize>(s->len - before.size()));
  EXPECT_EQ(s->allocated_len, glib->allocated_len);
  EXPECT_EQ(Text(s), Text(glib));
  ExpectTerminated(s);
  g_string_free(glib, TRUE);
  g_string_free(s, TRUE);
}

TEST(Boundaries, GrowsAsGlibGrowsForTheSameBytes) {
  for (const GrowingCall &c : kGrowingCalls)
    for (size_t fill = 0; fill <= 300; ++fill) {
      SCOPED_TRACE(std::string(c.what) + " after " + std::to_string(fill));
      const std::string before(fill, 'x');
      GString *s = g_string_new(before.c_str());
      c.call(s);
      ExpectGrownAsGlibGrows(s, before);
      if (HasFailure())
        return;
    }
}

// The same when the call's input is the end of the string's own text: the
// call writes through a scratch string, and the string must still grow
// once, to what GLib's appender gives for the bytes the call appends.
struct GrowingFromItself {
  const char *what;
  std::function<void(GString *, const gchar *)> call;
};

const GrowingFromItself kGrowingFromItself[] = {
    {"start tag",
     [](GString *s, const gchar *in) {
       gint depth = 3;
       xml_tag_start_element(s, "e", &depth, TRUE, FALSE, TRUE, "k", in, NULL);
     }},
    {"attribute",
     [](GString *s, const gchar *in) {
       xml_tag_append_key_value_attribute(s, "k", in);
     }},
    {"end tag",
     [](GString *s, const gchar *in) {
       gint depth = 20;
       xml_tag_end_element(s, in, &depth, TRUE);
     }},
    {"text element",
     [](GString *s, const gchar *in) {
       gint depth = 1;
       xml_tag_text_element(s, "e", in, &depth);
     }},
};

TEST(Boundaries, GrowsAsGlibGrowsWhenTheInputIsInTheString) {
  const std::string input = "forty bytes of <value> & 'quotes' \x01\x7f";
  for (const GrowingFromItself &c : kGrowingFromItself)
    for (size_t fill = 0; fill <= 300; ++fill) {
      SCOPED_TRACE(std::string(c.what) + " after " + std::to_string(fill));
      const std::string before = std::string(fill, 'x') + input;
      GString *s = g_string_new(before.c_str());
      c.call(s, s->str + fill);
      ExpectGrownAsGlibGrows(s, before);
      if (HasFailure())
        return;
    }
}

// Two spaces per level at every width the indentation is written in a
// different way, before start tags, end tags and text elements.
TEST(Boundaries, IndentationAtEveryWidth) {
  for (gint level : {1, 2, 3, 4, 5, 6, 7, 8, 9, 16, 17}) {
    SCOPED_TRACE("level " + std::to_string(level));
    const std::string spaces(2 * static_cast<size_t>(level), ' ');
    GString *s = g_string_new(nullptr);
    gint depth = level;

    xml_tag_start_element(s, "e", &depth, TRUE, FALSE, FALSE, NULL);
    EXPECT_EQ(Text(s), spaces + "<e>");
    g_string_truncate(s, 0);

    xml_tag_end_element(s, "e", &depth, TRUE);
    EXPECT_EQ(Text(s), spaces + "</e>\n");
    g_string_truncate(s, 0);

    xml_tag_text_element(s, "e", "t", &depth);
    EXPECT_EQ(Text(s), spaces + "<e>t</e>\n");
    EXPECT_EQ(depth, level);
    g_string_free(s, TRUE);
  }
}

// A control, DEL, UTF-8 or a byte that is not UTF-8 early on, and markup in
// the blocks after it: all of it must come out as GLib writes it, whichever
// lane the byte is in and wherever the markup follows.
TEST(Boundaries, OtherBytesBeforeMarkup) {
  const std::string later = "<a href=\"x\">&amp;</a> 'q' ";
  for (size_t lane = 0; lane < 16; ++lane)
    for (const char *early : {"\x01", "\x7f", "\xc3\xa9", "\xff"}) {
      std::string value(lane, 'p');
      value += early;
      while (value.size() < 64)
        value += later;
      SCOPED_TRACE("lane " + std::to_string(lane));
      GString *s = g_string_sized_new(4096);
      xml_tag_append_key_value_attribute(s, "k", value.c_str());
      EXPECT_EQ(Text(s), " k=\"" + GlibEscaped(value) + "\"");
      g_string_truncate(s, 0);
      xml_tag_text_element(s, "e", value.c_str(), nullptr);
      EXPECT_EQ(Text(s), "<e>" + GlibEscaped(value) + "</e>\n");
      g_string_free(s, TRUE);
    }
}

} // namespace
