/*
 * Reads a figure of the process from the kernel's status text, reduces the figures of several runs
 * to a median and turns command line arguments into a run count and scales; the three functions
 * share no state.
 */
#include "process_figures.h"

#include <QByteArray>
#include <QFile>

#include <algorithm>

namespace process_figures {

qint64 statusKb(const char* field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray prefix = QByteArray(field) + ':';
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith(prefix))
            return line.mid(prefix.size()).trimmed().split(' ').value(0).toLongLong();
    return -1;
}

double median(std::vector<double> values)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    // With an even count this is the upper of the two middle values: {4, 1, 3, 2} sorts to index
    // 2, so 3.
    return values[values.size() / 2];
}

RunsAndScales runsAndScales(QStringList arguments, std::vector<int> defaultScales)
{
    RunsAndScales read;
    if (arguments.value(0) == QLatin1String("--runs") && arguments.size() >= 2) {
        read.runs = std::max(1, arguments[1].toInt());
        arguments = arguments.mid(2);
    }
    for (const QString& argument : arguments)
        read.scales.push_back(std::max(1, argument.toInt()));
    if (read.scales.empty())
        read.scales = std::move(defaultScales);
    return read;
}

} // namespace process_figures
