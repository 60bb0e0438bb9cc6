/*
 * Turns the build's version macros into strings; text() leaves out the bracketed part when the
 * commit is empty. printIfAsked() needs argc to be exactly 2, so --version beside another argument
 * is not answered.
 */
#include "BuildVersion.h"

#include "BuildVersionValues.h"

#include <cstdio>
#include <cstring>

namespace quorvel::BuildVersion {

QString number()
{
    return QStringLiteral(QUORVEL_VERSION_NUMBER);
}

QString commit()
{
    return QStringLiteral(QUORVEL_VERSION_COMMIT);
}

QString text()
{
    const QString built = commit();
    return built.isEmpty() ? number() : QStringLiteral("%1 (commit %2)").arg(number(), built);
}

bool printIfAsked(const char *program, int argc, char **argv)
{
    if (argc != 2 || std::strcmp(argv[1], "--version") != 0)
        return false;
    std::printf("%s %s\n", program, text().toUtf8().constData());
    return true;
}

} // namespace quorvel::BuildVersion
