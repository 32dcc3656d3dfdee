#!/usr/bin/env python3
"""The layout check's rule for addresses and boxes: what opens an address past the one opener, or makes a message
box past the program's own, is found in a source (comments aside) and in a form; what does neither is not."""
import importlib.util
import sys
import unittest
from pathlib import Path

script = Path(__file__).resolve().parents[2] / "scripts" / "check-layout.py"
spec = importlib.util.spec_from_file_location("check_layout", script)
check_layout = importlib.util.module_from_spec(spec)
spec.loader.exec_module(check_layout)


def faults(source, text):
    if not source.endswith(".ui"):
        text = check_layout.without_comments(text)
    return check_layout.opener_faults(source, text)


class OpenerRule(unittest.TestCase):
    def test_sources(self):
        rows = [
            # (what, source, text, faults found)
            ("a box made on the stack", "app/A.cpp", "QMessageBox box(icon, caption, text, buttons, owner);", 1),
            ("a box made on the heap", "app/A.cpp", "auto* box = new QMessageBox(this);", 1),
            ("a box made by make_unique", "app/A.cpp", "auto box = std::make_unique<QMessageBox>();", 1),
            ("a temporary box", "app/A.cpp", "QMessageBox(icon, caption, text).exec();", 1),
            ("a static box", "app/A.cpp", "QMessageBox::critical(nullptr, title, text, QMessageBox::Ok);", 1),
            ("a box of its own class", "app/A.h", "class AskBox : public QMessageBox {", 1),
            ("links opened by a variable", "app/A.cpp", "label->setOpenExternalLinks(opens);", 1),
            ("links opened by true", "app/A.cpp", "label->setOpenExternalLinks(true);", 1),
            ("links opened as the property", "app/A.cpp", 'label->setProperty("openExternalLinks", true);', 1),
            ("links opened as the property by a variable", "app/A.cpp",
             'label->setProperty(QStringLiteral("openExternalLinks"), opens);', 1),
            ("an address opened by Qt", "app/A.cpp", "QDesktopServices::openUrl(address);", 1),
            ("links kept shut", "app/A.cpp", "label->setOpenExternalLinks(false);", 0),
            ("links kept shut as the property", "app/A.cpp", 'label->setProperty("openExternalLinks", false);', 0),
            ("a box's button named", "app/A.cpp", "return QMessageBox::Yes;", 0),
            ("a box's type named", "app/A.cpp", "QMessageBox::StandardButton ShowBox(QWidget* owner);", 0),
            ("a box found among children", "app/A.cpp", "auto* box = findChild<QMessageBox*>();", 0),
            ("the program's own box", "app/A.cpp", "TextMessageBox box(icon, caption, text, buttons, owner);", 0),
            ("a box in a comment", "app/A.cpp", "// QMessageBox::critical(nullptr, title, text);", 0),
            ("the program's own box, made", "gui/TextMessageBox.cpp", ": QMessageBox(icon, caption, {}, buttons, o)", 0),
            ("the opener", "gui/DesktopOpener.cpp", "QDesktopServices::openUrl(address);", 0),
        ]
        for what, source, text, found in rows:
            with self.subTest(what):
                self.assertEqual(len(faults(source, text)), found, faults(source, text))

    def test_forms(self):
        rows = [
            ("a label that opens its links", '<property name="openExternalLinks">\n <bool>true</bool>\n</property>', 1),
            ("a message box", '<widget class="QMessageBox" name="box"/>', 1),
            ("a label that keeps them shut", '<property name="openExternalLinks">\n <bool>false</bool>\n</property>', 0),
            ("a plain label", '<widget class="QLabel" name="label"/>', 0),
        ]
        for what, text, found in rows:
            with self.subTest(what):
                self.assertEqual(len(faults("app/Form.ui", text)), found, faults("app/Form.ui", text))


if __name__ == "__main__":
    sys.exit(unittest.main())
