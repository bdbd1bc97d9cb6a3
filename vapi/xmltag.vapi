/* xmltag.vapi: the five functions of xmltag.h for Vala.
 *
 * SPDX-License-Identifier: MIT
 *
 * GLib's StringBuilder is the GString the functions append to. The depth
 * counter is an int? parameter, which the functions read and change in
 * place: keep the count in a variable, int depth = 0 (valac passes its
 * address) or int? depth = 0, and pass it to every call, or pass null to
 * write without indentation and without counting. The attribute list of
 * start_element is keys and values in pairs; the closing NULL is added by
 * the compiler.
 */
[CCode (cheader_filename = "xmltag.h")]
namespace XmlTag {
	[CCode (cname = "xml_tag_start_element", sentinel = "NULL")]
	public bool start_element (GLib.StringBuilder str, string name, int? depth, bool close_tag, bool self_closing, bool newline, ...);

	[CCode (cname = "xml_tag_append_key_value_attribute")]
	public void append_key_value_attribute (GLib.StringBuilder str, string key, string value);

	[CCode (cname = "xml_tag_append_end_element_tag")]
	public void append_end_element_tag (GLib.StringBuilder str, int? depth, bool self_closing, bool newline);

	[CCode (cname = "xml_tag_end_element")]
	public bool end_element (GLib.StringBuilder str, string name, int? depth, bool indent);

	[CCode (cname = "xml_tag_text_element")]
	public bool text_element (GLib.StringBuilder str, string name, string text, int? depth);
}
