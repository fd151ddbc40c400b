#pragma once

// Works through the modal windows of a test as they come up: each step names
// the class of the window it expects and what to do with it.

#include <QApplication>
#include <QString>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <utility>
#include <vector>

namespace billtest {

class ModalScript
{
public:
    using Step = std::pair<QString, std::function<void(QWidget *)>>;
    explicit ModalScript(std::vector<Step> steps) : m_steps(std::move(steps))
    {
        m_timer.setInterval(20);
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            QWidget *w = QApplication::activeModalWidget();
            if (!w || m_next >= m_steps.size() || !w->inherits(m_steps[m_next].first.toLatin1().constData()))
                return;
            // Acted on outside the timer's slot: an action that opens the
            // next modal window must not keep this timer from firing.
            auto action = m_steps[m_next++].second;
            QTimer::singleShot(0, w, [action, w] { action(w); });
        });
        m_timer.start();
    }
    size_t done() const { return m_next; }

private:
    std::vector<Step> m_steps;
    size_t m_next = 0;
    QTimer m_timer;
};

}  // namespace billtest
