/*
 * Opens a UDP input and handles each datagram in one callback: forward it, answer a Heartbeat,
 * print it as JSON and, if asked, log it with a summary. Options are checked first, then the
 * forwarder and log are set up, and the input is started last, so everything is in place when the
 * first datagram arrives. The Qt event loop drives the rest until a signal ends it.
 */
#include "Commands.h"

#include "DatagramJson.h"
#include "Json.h"
#include "UdpTool.h"
#include "app/SessionBands.h"
#include "common/QuitOnSignal.h"
#include "radio/BandPlan.h"
#include "radio/TextRules.h"
#include "udp/ReceiveSummary.h"
#include "udp/UDPDailyLog.h"
#include "udp/UDPForwarder.h"
#include "udp/UDPInput.h"
#include "wsjtx/ReplyWire.h"
#include "wsjtx/UDPMessage.h"
#include "wsjtx/WireHeader.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFileInfo>
#include <QHash>

namespace quorvel {

namespace {

// The receive log's summary of a datagram, as the application writes it: the header, and for
// Status and Decode their main fields. A decode's band is the one of its instance's last Status.
class LogSummary final {
public:
    // Builds the summary from the outside in and returns what it has when a layer cannot be read:
    // the unparsed text without a header, the header alone without a readable message. It must see
    // the datagrams in order, because a Status sets the band that later Decodes are shown with.
    QString of(const QByteArray &datagram, const UDPPeer &peer, Timestamp received)
    {
        const auto header = WireHeader::read(datagram);
        if (!header)
            return ReceiveSummary::unparsed();
        QString summary = ReceiveSummary::header(header->type, header->id);
        // A Heartbeat is summed up by its header alone, so its content is not read.
        if (header->type == 0)
            return summary;
        const auto message = UDPMessage::read(datagram, received);
        if (!message)
            return summary;
        // The peer is part of the key because two senders may use the same id; their bands would
        // otherwise overwrite each other.
        const QString session = peer.identifier() + u'|' + header->id;
        if (const auto *status = std::get_if<UDPMessage::Status>(&message->content)) {
            summary += ReceiveSummary::status(status->frequency, status->mode);
            m_bands.file(session, status->frequency, status->mode, false);
        } else if (const auto *decode = std::get_if<Decode>(&message->content)) {
            summary += ReceiveSummary::decode(*decode, m_bands.band(session));
        }
        return summary;
    }

private:
    SessionBands m_bands;
};

int runListen(const QCommandLineParser &parser)
{
    // The second argument is the lowest port allowed. Zero is accepted here and lets the system
    // pick a free port, while a forward target needs a real one and starts at 1.
    const auto port = portNumber(parser.value("port"), 0);
    if (!port)
        return usageError("listen", "--port needs a number from 0 to 65535");
    const QHash<QString, int> modes{{"local", UDPInput::kLocal}, {"unicast", UDPInput::kUnicast},
                                    {"multicast", UDPInput::kMulticast}};
    // Tested before the lookup, since QHash::value() gives 0 for an unknown key and would hide a
    // mistyped mode.
    if (!modes.contains(parser.value("mode")))
        return usageError("listen", "--mode is local, unicast or multicast");
    const int mode = modes.value(parser.value("mode"));
    std::optional<quint16> forwardPort;
    if (parser.isSet("forward")) {
        forwardPort = portNumber(parser.value("forward"), 1);
        if (!forwardPort)
            return usageError("listen", "--forward PORT needs a port from 1 to 65535");
    }
    QString logFolder;
    if (parser.isSet("log")) {
        const QFileInfo folder(parser.value("log"));
        if (!folder.isDir())
            return usageError("listen", QStringLiteral("--log: %1 is not a folder").arg(parser.value("log")));
        // Made absolute once, so the log and its error messages name the full path.
        logFolder = folder.absoluteFilePath();
    }
    const std::optional<QString> ownCall = ownCallOption(parser);

    // Started before the input, so that a forwarder that cannot open ends the command before
    // anything is received.
    UDPForwarder forwarder;
    if (forwardPort) {
        if (const auto error = forwarder.start(*forwardPort)) {
            printError(UDPInput::openFailureText(*error).en);
            return 1;
        }
    }
    UDPDailyLog log(nullptr);
    if (!logFolder.isEmpty()) {
        log.configure(true, logFolder);
        log.onError = [&](const QString &message) { printError(message + QStringLiteral(": ") + logFolder); };
    }

    UDPInput input;
    // The callback captures this and the other locals by reference. They stay alive because exec()
    // runs within this function.
    LogSummary summary;
    input.onData = [&](const QByteArray &datagram, const UDPPeer &peer) {
        // Taken once, so the printed line and the log entry of a datagram carry the same time.
        const Timestamp received = currentTime();
        // Forwarding comes first and does not depend on whether the datagram can be read. An error
        // is printed and the datagram is still handled.
        if (const auto error = forwarder.send(datagram))
            printError(UDPForwarder::failureText(*error).en);
        const auto header = WireHeader::read(datagram);
        if (header && header->type == 0) {
            // Answered like the application does: from the listening socket, errors ignored.
            if (const auto answer = ReplyWire::heartbeat(datagram))
                input.send(*answer, peer);
        }
        printLine(describeDatagram(datagram, received, ownCall)
                      .add("peer", peer.identifier())
                      .add("received", isoUtcMillis(received))
                      .line());
        // The summary is made only for the log, so the bands are tracked only while logging is on.
        if (log.enabled())
            log.record(datagram, peer.identifier(), summary.of(datagram, peer, received), received);
    };

    const QuitOnSignal quitOnSignal;
    const QString group = trimmed(parser.value("group"));
    // Failure to open returns before the event loop starts. Group and interface are passed in each
    // mode.
    if (const auto error = input.start(*port, mode, group, trimmed(parser.value("interface")))) {
        printError(UDPInput::openFailureText(*error).en);
        return 1;
    }
    // Only shown to the user; the socket is already open. The port is asked from the input because
    // with --port 0 the number is not known before. It goes to standard error to keep standard
    // output pure JSON.
    const QString address = mode == UDPInput::kLocal ? QStringLiteral("127.0.0.1")
                          : mode == UDPInput::kMulticast ? group
                                                         : QStringLiteral("0.0.0.0");
    printError(QStringLiteral("listening on %1:%2").arg(address).arg(input.boundPort()));
    QCoreApplication::exec();

    // The input stops first, so no further datagram can reach the forwarder or the log while they
    // are shut down. The flush comes last.
    input.stop();
    forwarder.stop();
    log.flush();
    return 0;
}

} // namespace

// The choices listed for mode must match the keys of the table in runListen(), which refuses other
// words. The defaults for group and interface reach the input through the parser, so they are real
// values and not just help text.
ToolCommand listenCommand()
{
    return {.name = "listen",
            .group = CommandGroup::udp,
            .summary = "Open the UDP input as the application does and print every datagram.",
            .description = "Opens the UDP input as the application does, answers Heartbeats, forwards and logs as "
                           "asked, and prints what arrives, one JSON line per datagram, until interrupted. The "
                           "address it listens on goes to standard error.",
            .options = {{"port", "N", "The UDP port to listen on; 0 takes any free one.", {}, {}, true},
                        {"mode", "MODE", "local (127.0.0.1), unicast (all interfaces) or multicast.", "local", {}, false,
                         ValueKind::choice, {"local", "unicast", "multicast"}},
                        {"group", "G", "The multicast group (multicast mode).", "224.0.0.73"},
                        {"interface", "IP", "The interface address for the multicast group; 0.0.0.0 lets the system choose.",
                         "0.0.0.0"},
                        {"own", "CALL", "The operator's callsign, for the fields that compare a message with it.", {},
                         "no comparison"},
                        {"log", "DIR", "Write the daily receive log into this folder.", {}, "no log", false,
                         ValueKind::folder},
                        {"forward", "PORT", "Forward every datagram unchanged to 127.0.0.1:PORT.", {}, "no forwarding"}},
            .examples = {"listen --port 2238 --own DL1ABC", "listen --port 2238 --forward 2237 --log ~/udp-logs"},
            .run = runListen};
}

} // namespace quorvel
