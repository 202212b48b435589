// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026-2027 The Chroma Meter developers
#pragma once
// A pseudo-translation: every text asked for comes back wrapped in [[ ]],
// so that a text shown without the brackets never went through the
// translator. untranslatedTexts() walks a window and its children and lists
// each text a person reads (titles, captions, labels, tooltips, list
// entries, table headers) that is not wrapped.

#include <QAbstractButton>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpression>
#include <QStringList>
#include <QTableWidget>
#include <QTranslator>
#include <QWidget>
#include <functional>
#include <string>
#include <vector>

namespace chroma::test {

class PseudoTranslator final : public QTranslator {
  public:
    QString translate(const char*, const char* source, const char* = nullptr,
                      int = -1) const override {
        return QStringLiteral("[[") + QString::fromUtf8(source) + QStringLiteral("]]");
    }
    bool isEmpty() const override { return false; }
};

// Each text of w and its children that was not translated, as
// "objectName: text" (a string, so that a failure prints it); allowed(text) takes the ones that
// stay as they are (numbers, data).
inline std::vector<std::string> untranslatedTexts(
    QWidget& w, const std::function<bool(const QString&)>& allowed) {
    static const QRegularExpression number(QStringLiteral("^[-+]?[0-9.,]*[0-9][0-9.,]*%?$"));
    std::vector<std::string> left;
    const auto check = [&](QObject* o, const QString& text) {
        const QString t = text.trimmed();
        if (t.isEmpty() || t.contains(QStringLiteral("[[")) || number.match(t).hasMatch() ||
            allowed(t))
            return;
        left.push_back((o->objectName() + QStringLiteral(": ") + t).toStdString());
    };
    QList<QWidget*> widgets = w.findChildren<QWidget*>();
    widgets.prepend(&w);
    for (QWidget* c : widgets) {
        if (c->isWindow())
            check(c, c->windowTitle());
        check(c, c->toolTip());
        if (auto* l = qobject_cast<QLabel*>(c))
            check(c, l->text());
        if (auto* b = qobject_cast<QAbstractButton*>(c))
            check(c, b->text());
        if (auto* g = qobject_cast<QGroupBox*>(c))
            check(c, g->title());
        if (auto* e = qobject_cast<QLineEdit*>(c))
            check(c, e->placeholderText());
        if (auto* box = qobject_cast<QComboBox*>(c))
            for (int i = 0; i < box->count(); ++i)
                check(c, box->itemText(i));
        if (auto* t = qobject_cast<QTableWidget*>(c)) {
            for (int i = 0; i < t->columnCount(); ++i)
                if (auto* h = t->horizontalHeaderItem(i))
                    check(c, h->text());
            for (int i = 0; i < t->rowCount(); ++i)
                if (auto* h = t->verticalHeaderItem(i))
                    check(c, h->text());
        }
    }
    return left;
}

}  // namespace chroma::test
