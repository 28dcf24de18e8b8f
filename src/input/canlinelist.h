#pragma once

#include <QStringList>

namespace velmo {

// A list of text lines that keeps only the newest ones, so a trace or log left
// running for days does not eat the memory.
class BoundedLineList
{
public:
    static constexpr int DefaultCapacity = 10000;

    explicit BoundedLineList(int capacity = DefaultCapacity) : m_capacity(qMax(1, capacity)) {}

    void append(const QString &line)
    {
        m_lines.append(line);
        while (m_lines.size() > m_capacity)
            m_lines.removeFirst();
    }
    void clear() { m_lines.clear(); }
    const QStringList &lines() const { return m_lines; }
    qsizetype size() const { return m_lines.size(); }
    int capacity() const { return m_capacity; }

private:
    int m_capacity;
    QStringList m_lines;
};

} // namespace velmo
