/* xmltag - indented XML written into a GString the caller owns.
 *
 * SPDX-License-Identifier: MIT
 */

#ifndef XMLTAG_H
#define XMLTAG_H

#include <glib.h>

G_BEGIN_DECLS

/* Marks the functions the library exports: the object is built with every
 * other symbol hidden, and cmake/xmltag.map must list exactly these. */
#if defined(__GNUC__)
#define XMLTAG_EXPORT __attribute__((visibility("default"))) extern
#else
#define XMLTAG_EXPORT extern
#endif

/**
 * SECTION:xmltag
 * @title: XML tag writer
 * @short_description: append indented XML elements to a #GString
 *
 * These functions append XML text to a #GString owned by the caller, in
 * document order: start tags with attributes, end tags, and one-line
 * elements holding text. The library keeps no state of its own. The caller
 * keeps a nesting depth counter, a #gint that normally starts at 0, and
 * passes a pointer to it to every call that indents or counts; pass %NULL
 * instead to write without indentation and without counting.
 *
 * Indentation is two spaces per level of the counter. The counter is raised
 * by one whenever a start tag is finished with ">" and lowered by one before
 * an end tag is written, so an end tag lines up with its start tag.
 *
 * ## The counter's error state
 *
 * A negative counter is an error state. xml_tag_end_element() enters it when
 * it is asked to close an element while the counter is 0: it leaves the
 * counter at -1 and returns %FALSE. While the counter is negative,
 * xml_tag_start_element(), xml_tag_text_element() and xml_tag_end_element()
 * append nothing and return %FALSE, without any message. The state ends when
 * the caller stores a value of 0 or more, or when
 * xml_tag_append_end_element_tag() raises the counter back to 0.
 *
 * xml_tag_append_key_value_attribute() and xml_tag_append_end_element_tag()
 * do not look at the counter's sign. A caller that ignores a %FALSE from
 * xml_tag_start_element() and goes on writing the tag in pieces gets those
 * pieces alone: with the counter at -1, a refused start of `item` followed
 * by the attribute `id` = `7` and a finish with ">" appends just ` id="7">`
 * and leaves the counter at 0. Check the results.
 *
 * The counter never overflows: it stays at %G_MAXINT when raised from there
 * and at %G_MININT when lowered from there. A level above 1073741823 (where
 * two spaces per level no longer fit a #gint) is written without
 * indentation.
 *
 * ## Escaping
 *
 * Attribute values and text come out byte for byte as
 * g_markup_escape_text() of the running GLib writes them, which for GLib
 * 2.60 and later is:
 *
 * - `&`, `<`, `>`, `'` and `"` become `&amp;`, `&lt;`, `&gt;`, `&apos;` and
 *   `&quot;`;
 * - the C0 controls other than tab, line feed and carriage return, and DEL,
 *   become character references (`&#x1;` to `&#x1f;`, `&#x7f;`);
 * - the C1 controls U+0080 to U+0084 and U+0086 to U+009F, written in
 *   UTF-8, become `&#x80;` to `&#x9f;`;
 * - every other byte is written as it is: tab, line feed, carriage return,
 *   U+0085, all other UTF-8, and bytes that are not valid UTF-8.
 *
 * The references to DEL and to the C1 controls are legal XML 1.0; those to
 * the other C0 controls only XML 1.1 accepts. An XML parser reads tab, line
 * feed and carriage return back as spaces inside an attribute value, and a
 * carriage return as a line feed in text. A value that is not valid UTF-8
 * makes the document ill-formed, but it can never end its attribute or open
 * an element.
 *
 * Element names and attribute keys are never escaped nor checked: they are
 * written byte for byte. They must come from the program itself, never from
 * outside input.
 *
 * ## Inputs inside the string
 *
 * Names, keys, values and text, the keys and values of the attribute list
 * of xml_tag_start_element() included, may point into @str itself, anywhere
 * in its text or at its terminator. Each is read as it stood when the call
 * began, whether or not the call moves the string's buffer.
 *
 * ## Warnings
 *
 * A %NULL string where none is allowed is reported as a GLib critical
 * message with no log domain, such as
 * `xml_tag_end_element: assertion 'str' failed`, and the call returns at
 * once. A refused call never appends anything, and no call changes the text
 * already in the string.
 *
 * A string that cannot grow by what a call would append (its length would
 * no longer fit a #gsize) ends the program with a GLib error, as GLib's own
 * #GString functions do, before anything is written past its buffer.
 *
 * ## Threads
 *
 * No locks are taken and no threads are started. Calls on different strings
 * and counters may run on different threads at the same time; calls that
 * share a string or a counter must be serialized by the caller.
 */

/**
 * xml_tag_start_element:
 * @str: the string to append to
 * @name: the element name, written as it is
 * @depth: (nullable) (inout): the caller's depth counter, or %NULL
 * @close_tag: whether to finish the start tag in this call
 * @self_closing: with @close_tag, finish it as an empty element ("/>")
 *   instead of ">"
 * @newline: with @close_tag, append a line feed after finishing the tag
 * @...: attribute keys and values in pairs, ended by a %NULL key
 *
 * The flags, in order: finish the tag, as "/>", then end the line.
 *
 * Appends a start tag: two spaces per level of @depth (when @depth is not
 * %NULL), "<", @name, then for each pair of the list a space, the key,
 * `="`, the escaped value and `"`. A pair whose value is %NULL is skipped;
 * pairs are written in the order given. The list is read up to its first
 * %NULL key and no further.
 *
 * When @close_tag is %TRUE the tag is finished as
 * xml_tag_append_end_element_tag() would finish it: "/>" when @self_closing
 * is %TRUE, otherwise ">" with the counter raised by one; then a line feed
 * when @newline is %TRUE. When @close_tag is %FALSE, @self_closing and
 * @newline have no effect and the tag stays open, so that further
 * attributes can follow with xml_tag_append_key_value_attribute().
 *
 * Refused, with nothing appended, the counter unchanged and the list not
 * read: when @str or @name is %NULL (with a critical warning), or when the
 * counter is negative (without one).
 *
 * Returns: %TRUE when the start tag was written, %FALSE when the call was
 *   refused
 */
XMLTAG_EXPORT gboolean xml_tag_start_element(GString *str, const gchar *name,
                                             gint *depth, gboolean close_tag,
                                             gboolean self_closing,
                                             gboolean newline,
                                             ...) G_GNUC_NULL_TERMINATED;

/**
 * xml_tag_append_key_value_attribute:
 * @str: the string to append to
 * @key: the attribute name, written as it is
 * @value: the attribute value, written escaped
 *
 * Appends one attribute to a start tag that is still open: a space, @key,
 * `="`, the escaped @value and `"`. Whether a tag is open is not checked.
 *
 * Refused with a critical warning, and nothing appended, when @str, @key or
 * @value is %NULL (tested in that order).
 */
XMLTAG_EXPORT void xml_tag_append_key_value_attribute(GString *str,
                                                      const gchar *key,
                                                      const gchar *value);

/**
 * xml_tag_append_end_element_tag:
 * @str: the string to append to
 * @depth: (nullable) (inout): the caller's depth counter, or %NULL
 * @self_closing: finish as an empty element ("/>") instead of ">"
 * @newline: append a line feed after finishing the tag
 *
 * The flags, in order: "/>" instead of ">", then end the line.
 *
 * Finishes a tag that is still open: appends "/>" when @self_closing is
 * %TRUE, leaving the counter alone; otherwise appends ">" and raises the
 * counter by one when @depth is not %NULL. The counter's sign is not looked
 * at, so a counter at -1 becomes 0. Then appends a line feed when @newline
 * is %TRUE.
 *
 * Refused with a critical warning, and nothing appended, when @str is %NULL.
 */
XMLTAG_EXPORT void xml_tag_append_end_element_tag(GString *str, gint *depth,
                                                  gboolean self_closing,
                                                  gboolean newline);

/**
 * xml_tag_end_element:
 * @str: the string to append to
 * @name: the element name, written as it is
 * @depth: (nullable) (inout): the caller's depth counter, or %NULL
 * @indent: indent the end tag by the lowered counter
 *
 * The one flag: indent the end tag.
 *
 * Lowers the counter by one (when @depth is not %NULL), then appends two
 * spaces per level of the lowered counter (when @indent is %TRUE and @depth
 * is not %NULL), "</", @name, ">" and a line feed. @name is not compared
 * with the element being closed.
 *
 * When the lowered counter is negative, nothing is appended and %FALSE is
 * returned without a message; the counter keeps its new, negative value.
 * Refused with a critical warning, nothing appended and the counter
 * untouched, when @str or @name is %NULL.
 *
 * Returns: %TRUE when the end tag was written, %FALSE otherwise
 */
XMLTAG_EXPORT gboolean xml_tag_end_element(GString *str, const gchar *name,
                                           gint *depth, gboolean indent);

/**
 * xml_tag_text_element:
 * @str: the string to append to
 * @name: the element name, written as it is
 * @text: the element's text, written escaped
 * @depth: (nullable): the caller's depth counter, or %NULL
 *
 * Appends a whole element on one line: two spaces per level of @depth (when
 * @depth is not %NULL), "<", @name, ">", the escaped @text, "</", @name, ">"
 * and a line feed. The counter is left as it was.
 *
 * Note that @depth comes fourth here, after @text.
 *
 * Refused with nothing appended: when @str, @name or @text is %NULL (with a
 * critical warning, tested in that order), or when the counter is negative
 * (without one).
 *
 * Returns: %TRUE when the element was written, %FALSE when the call was
 *   refused
 */
XMLTAG_EXPORT gboolean xml_tag_text_element(GString *str, const gchar *name,
                                            const gchar *text, gint *depth);

G_END_DECLS

#endif /* XMLTAG_H */
