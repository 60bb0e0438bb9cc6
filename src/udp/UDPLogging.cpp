#include "UDPLogging.h"

namespace quorvel {

Q_LOGGING_CATEGORY(lcUdp, "quorvel.udp")

} // namespace quorvel
