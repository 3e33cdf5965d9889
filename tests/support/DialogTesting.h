#pragma once

// Helpers for tests that drive modal dialogs: the test queues its actions,
// then opens the dialog, whose own event loop runs them.

#include <functional>
#include <string>

#include <QApplication>
#include <QString>
#include <QTimer>
#include <QWidget>

#include <gtest/gtest.h>

namespace testsupport {

// Runs `act` on the modal window of type T once the event loop runs again,
// that is once the dialog opened right after this call is on screen.
template <typename T>
void WhenOpen(std::function<void(T*)> act)
{
    QTimer::singleShot(0, [act] {
        auto* window = qobject_cast<T*>(QApplication::activeModalWidget());
        ASSERT_NE(window, nullptr);
        act(window);
    });
}

// The control of `dialog` with the control id `id` (its object name), or null.
template <typename T>
T* Child(QWidget* dialog, int id)
{
    return dialog->findChild<T*>(QString::number(id));
}

// A text of the program (8-bit, ISO-8859-1) as Qt shows it.
inline QString Latin1Text(const std::string& bytes)
{
    return QString::fromLatin1(bytes.data(), static_cast<qsizetype>(bytes.size()));
}

}
