#pragma once

#include "core/simplescreen.h"

#include <QHash>

#include <functional>

namespace velmo {

class SettingsNotebook;
struct Settings;

// The settings screen: a sliding panel with the wheel strip and the notebook
// of eleven pages. Its wheel's select turns the page, its back saves and
// slides the panel out, which returns to the main menu.
class SettingsScreen : public SimpleScreen
{
    Q_OBJECT
public:
    SettingsScreen(Settings &settings, std::function<void()> saveSettings,
                   QObject *parent = nullptr);

    SettingsNotebook *notebook() const { return m_notebook; }

    void MinMaxSettingsImage1ButtonBack(quint16 meaning);
    void BitBtn1Click();

    // What T, Z, F8 or F9 do while the notebook shows that page.
    void addPageKey(int notebookPage, quint16 key, std::function<void()> action);
    // Asked first while the notebook shows that page; true: the key was used.
    void addPageKeyTaker(int notebookPage, std::function<bool(quint16 key)> take);
    // The screen's keys: the wheel on F3, C and Q; the page's own keys.
    KeyFlow settingsKey(quint16 key);

protected:
    void build(ShellContext &shell) override;

private:
    Settings &m_settings;
    std::function<void()> m_save;
    SettingsNotebook *m_notebook = nullptr;
    QHash<quint32, std::function<void()>> m_pageKeys;
    QHash<int, std::function<bool(quint16)>> m_pageTakers;
};

} // namespace velmo
