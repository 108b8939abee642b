#include "platform/net/metrics/WireFigures.h"

namespace loom::net {

void WireFigures::Sample(std::chrono::steady_clock::time_point now, const WireTotals& totals) {
    totals_ = totals;
    bytesSent_.Update(now, totals.bytesSent);
    bytesReceived_.Update(now, totals.bytesReceived);
    datagramsSent_.Update(now, totals.datagramsSent);
    datagramsReceived_.Update(now, totals.datagramsReceived);
}

void WireFigures::Write(MetricsText& out) const {
    struct Way {
        const char* total;
        const char* rate;
        const char* what;
        uint64_t value;
        const PerSecond& perSecond;
    };
    // UDP payloads as the socket saw them; IP and UDP headers not included.
    for (const Way& w : {
             Way{"quillmoor_datagrams_sent_total", "quillmoor_datagrams_sent_per_second", "Datagrams sent",
                 totals_.datagramsSent, datagramsSent_},
             Way{"quillmoor_datagrams_received_total", "quillmoor_datagrams_received_per_second",
                 "Datagrams received", totals_.datagramsReceived, datagramsReceived_},
             Way{"quillmoor_bytes_sent_total", "quillmoor_bytes_sent_per_second", "UDP payload bytes sent",
                 totals_.bytesSent, bytesSent_},
             Way{"quillmoor_bytes_received_total", "quillmoor_bytes_received_per_second",
                 "UDP payload bytes received", totals_.bytesReceived, bytesReceived_},
         }) {
        out.Figure(w.total, "counter", std::string(w.what) + " by this process.", w.value);
        out.Figure(w.rate, "gauge", std::string(w.what) + " per second, over the last second.",
                   w.perSecond.value());
    }
    out.Family("quillmoor_connections_refused_total", "counter", "Connections turned away, by reason.");
    for (size_t i = 0; i < totals_.refused.size(); ++i)
        out.Sample("quillmoor_connections_refused_total", "reason", RefusalLabel(static_cast<Refusal>(i)),
                   totals_.refused[i]);
}

}  // namespace loom::net
