"""Reading and writing the wizard's message catalogs (.po and .pot), and the
rules by which the pages' texts are found: the same rules that
resources/js/wizard.js follows when it puts a page into the user's language."""
import ast
import html.parser
import re

# Attributes whose text a person sees or hears.
TEXT_ATTRIBUTES = ("alt", "title", "aria-label", "placeholder")


def page_text(data):
    """A page's text as its catalog entry has it: blanks run together, none
    at the ends; None for one with no letter in it (numbers, signs)."""
    text = re.sub(r"\s+", " ", data).strip()
    return text if re.search(r"[^\W\d_]", text) else None


class _PageTexts(html.parser.HTMLParser):
    def __init__(self):
        super().__init__(convert_charrefs=True)
        self.texts = []
        self.stack = []  # (tag, untranslated) of the open elements

    def _untranslated(self):
        return any(untranslated for _, untranslated in self.stack)

    def handle_starttag(self, tag, attrs):
        attributes = dict(attrs)
        untranslated = self._untranslated() or attributes.get("translate") == "no" or tag in ("script", "style")
        if not untranslated:
            for name in TEXT_ATTRIBUTES:
                text = page_text(attributes.get(name) or "")
                if text:
                    self.texts.append((text, self.getpos()[0]))
        if tag not in ("meta", "link", "img", "input", "br", "hr", "source"):
            self.stack.append((tag, untranslated))

    def handle_startendtag(self, tag, attrs):
        self.handle_starttag(tag, attrs)
        if self.stack and self.stack[-1][0] == tag:
            self.stack.pop()

    def handle_endtag(self, tag):
        for i in range(len(self.stack) - 1, -1, -1):
            if self.stack[i][0] == tag:
                del self.stack[i:]
                break

    def handle_data(self, data):
        text = page_text(data)
        if text and not self._untranslated():
            self.texts.append((text, self.getpos()[0]))


def texts_of_page(source):
    """The texts of an HTML page, in order, with their lines."""
    parser = _PageTexts()
    parser.feed(source)
    parser.close()
    return parser.texts


def quote(text):
    """A PO string literal."""
    escaped = text.replace("\\", "\\\\").replace('"', '\\"').replace("\t", "\\t").replace("\n", "\\n")
    return '"' + escaped + '"'


class Entry:
    def __init__(self):
        self.msgid = None
        self.plural = None
        self.strings = {}  # index (0 for a plain msgstr) -> text
        self.flags = set()
        self.obsolete = False

    @property
    def translated(self):
        return bool(self.strings) and all(self.strings.values()) and "fuzzy" not in self.flags


def read_po(path):
    """The entries of a .po or .pot file, the header (msgid "") first."""
    entries = []
    entry, field = Entry(), None

    def finish():
        nonlocal entry
        if entry.msgid is not None:
            entries.append(entry)
        entry = Entry()

    with open(path, encoding="utf-8") as lines:
        for line in lines:
            line = line.strip()
            if line.startswith("#~"):
                entry.obsolete = True
                continue
            if not line:
                finish()
                field = None
                continue
            if line.startswith("#,"):
                entry.flags.update(flag.strip() for flag in line[2:].split(","))
                continue
            if line.startswith("#"):
                continue
            keyword, _, rest = line.partition(" ")
            if line.startswith('"'):
                value = ast.literal_eval(line)
            else:
                if keyword == "msgid" and entry.msgid is not None and field != "msgctxt":
                    finish()
                value = ast.literal_eval(rest)
                field = keyword
                if keyword == "msgid":
                    entry.msgid = ""
                elif keyword == "msgid_plural":
                    entry.plural = ""
                elif keyword.startswith("msgstr"):
                    index = int(keyword[7:-1]) if "[" in keyword else 0
                    entry.strings[index] = ""
                    field = ("msgstr", index)
            if field == "msgid":
                entry.msgid += value
            elif field == "msgid_plural":
                entry.plural += value
            elif isinstance(field, tuple):
                entry.strings[field[1]] += value
    finish()
    return [e for e in entries if not e.obsolete]


def header_field(entries, name):
    """A field of the catalog's header, such as Plural-Forms."""
    for entry in entries:
        if entry.msgid == "":
            for line in entry.strings.get(0, "").splitlines():
                key, _, value = line.partition(":")
                if key.strip().lower() == name.lower():
                    return value.strip()
    return None
