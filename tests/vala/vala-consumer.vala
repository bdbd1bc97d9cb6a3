/* A Vala program written against xmltag.vapi: every function, the counter
 * kept in an int? and in an int, and passed as null, attributes with a null value, text
 * in several scripts with markup characters; the document compared with
 * the text expected. Built from the build tree in the host suite, and
 * against the installed packages by the autopkgtest (debian/tests). */

int main () {
	var xml = new StringBuilder ();
	int? depth = 0;

	xml.append ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n");
	XmlTag.start_element (xml, "catalog", depth, true, false, true,
	                      "name", "Grüße & <Γειά>", "skipped", null, "lang", "de");
	XmlTag.text_element (xml, "title", "日本語 'quoted' 👋", depth);
	XmlTag.start_element (xml, "item", depth, false, false, false);
	XmlTag.append_key_value_attribute (xml, "id", "7");
	XmlTag.append_end_element_tag (xml, depth, false, true);
	XmlTag.start_element (xml, "flag", depth, true, true, true, "on", "yes");
	// Without a counter: not indented, nothing counted.
	XmlTag.text_element (xml, "plain", "a\"b", null);
	XmlTag.start_element (xml, "inline", null, true, false, false);
	XmlTag.end_element (xml, "inline", null, false);
	XmlTag.end_element (xml, "item", depth, true);
	// A plain int serves as well: valac passes its address.
	int level = 1;
	XmlTag.start_element (xml, "more", level, true, false, true);
	var raised = level;
	XmlTag.end_element (xml, "more", level, true);
	var closed = XmlTag.end_element (xml, "catalog", depth, true);
	// The counter's error state: closing at 0 is refused and leaves -1.
	var refused = !XmlTag.end_element (xml, "extra", depth, true);

	const string expected = """<?xml version="1.0" encoding="UTF-8"?>
<catalog name="Grüße &amp; &lt;Γειά&gt;" lang="de">
  <title>日本語 &apos;quoted&apos; 👋</title>
  <item id="7">
    <flag on="yes"/>
<plain>a&quot;b</plain>
<inline></inline>
  </item>
  <more>
  </more>
</catalog>
""";
	if (xml.str != expected || !closed || !refused || depth != -1 ||
	    raised != 2 || level != 1) {
		stderr.printf ("got (depth %d):\n%s", depth, xml.str);
		return 1;
	}
	stdout.printf ("%s", xml.str);
	return 0;
}
