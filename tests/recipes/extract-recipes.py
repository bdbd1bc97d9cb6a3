#!/usr/bin/env python3
"""Turns the recipes of README.md into one C program that runs each and
compares what it writes with the text the README says it gives.

    extract-recipes.py README.md OUTPUT.c

In the "## Recipes" section, each ```xml block is what the ```c block just
before it gives. That block is the body of a function: it declares
`GString *xml` and fills it. Any ```c blocks between the previous ```xml
block and that one (a helper function, say) go before it at file scope.
#line directives make the compiler name the README's lines.
"""

import re
import sys

SECTION = "## Recipes"


def c_string(text):
    """TEXT as a C string literal, one line of source per line of text."""
    out = []
    for line in text.splitlines(keepends=True):
        escaped = line.replace("\\", "\\\\").replace('"', '\\"')
        out.append('"' + escaped.replace("\n", "\\n") + '"')
    return "\n    ".join(out) if out else '""'


def read_blocks(path):
    """The recipes of the section: (title, [(line, code)...], body line,
    body, expected), and the section's first line."""
    with open(path, encoding="utf-8") as f:
        lines = f.read().split("\n")
    try:
        start = lines.index(SECTION)
    except ValueError:
        sys.exit(f"{path}: no line '{SECTION}'")

    recipes, pending, title = [], [], None
    i = start + 1
    while i < len(lines) and not lines[i].startswith("## "):
        line = lines[i]
        if line.startswith("### "):
            title = line[4:].strip()
        fence = re.fullmatch(r"```(\w+)", line)
        if fence:
            first = i + 1
            end = first
            while end < len(lines) and lines[end] != "```":
                end += 1
            if end == len(lines):
                sys.exit(f"{path}:{i + 1}: code block never closed")
            text = "\n".join(lines[first:end]) + "\n"
            if fence.group(1) == "c":
                pending.append((first + 1, text))
            elif fence.group(1) == "xml":
                if not pending:
                    sys.exit(f"{path}:{i + 1}: text block without code before it")
                body_line, body = pending.pop()
                recipes.append((title, pending, body_line, body, text))
                pending = []
            i = end
        i += 1
    if pending:
        sys.exit(f"{path}: code block without the text it gives after it")
    if not recipes:
        sys.exit(f"{path}: no recipes in '{SECTION}'")
    return recipes


def main():
    readme, output = sys.argv[1], sys.argv[2]
    recipes = read_blocks(readme)
    name = readme.replace("\\", "\\\\").replace('"', '\\"')
    out = [
        "/* Made from the recipes of README.md by extract-recipes.py. */",
        "#include <xmltag.h>",
        "",
        "#include <stdio.h>",
        "#include <string.h>",
        "",
    ]
    for n, (title, helpers, body_line, body, expected) in enumerate(recipes, 1):
        out.append(f"/* {n}: {title} */")
        for line, code in helpers:
            out += [f'#line {line} "{name}"', code]
        out += [
            f"static GString *recipe_{n}(void) {{",
            f'#line {body_line} "{name}"',
            body + "  return xml;",
            "}",
            f"static const char expected_{n}[] =",
            f"    {c_string(expected)};",
            "",
        ]
    out += [
        "struct recipe {",
        "  const char *title;",
        "  GString *(*write)(void);",
        "  const char *expected;",
        "};",
        "",
        "int main(void) {",
        "  static const struct recipe recipes[] = {",
    ]
    for n, (title, *_rest) in enumerate(recipes, 1):
        out.append(f"      {{{c_string(title)}, recipe_{n}, expected_{n}}},")
    out += [
        "  };",
        "  int failed = 0;",
        "",
        "  for (size_t i = 0; i < sizeof recipes / sizeof *recipes; i++) {",
        "    GString *xml = recipes[i].write();",
        "    int ok = strcmp(xml->str, recipes[i].expected) == 0;",
        '    printf("%s: %s\\n", ok ? "ok" : "FAIL", recipes[i].title);',
        "    if (!ok) {",
        '      printf("README.md says it gives:\\n%s", recipes[i].expected);',
        '      printf("it gives:\\n%s", xml->str);',
        "      failed++;",
        "    }",
        "    g_string_free(xml, TRUE);",
        "  }",
        "  return failed != 0;",
        "}",
        "",
    ]
    with open(output, "w", encoding="utf-8") as f:
        f.write("\n".join(out))


if __name__ == "__main__":
    main()
