#pragma once
// The analytics log event: one key, the values of its parameters, and one
// write operation per analytics service. A provider's LogEvent calls the
// event's LogAnalyticsEvent with its own type, so every event class decides
// how, and whether, it reaches each service.

#include <optional>
#include <string>

namespace Quillmoor::Analytics {

class ParameterAnalyticsProvider;
class JsonAnalyticsProvider;
class ActivationAnalyticsProvider;

class IAnalyticsEvent {
public:
    virtual ~IAnalyticsEvent() = default;
    // Every value the event sends is present.
    virtual bool HasNoNull() const = 0;
    virtual bool IsKeyValid() const = 0;
    virtual void LogAnalyticsEvent(ParameterAnalyticsProvider& provider) const = 0;
    virtual void LogAnalyticsEvent(JsonAnalyticsProvider& provider) const = 0;
    virtual void LogAnalyticsEvent(ActivationAnalyticsProvider& provider) const = 0;
};

class AnalyticsEvent : public IAnalyticsEvent {
public:
    // Null until a subclass constructor sets it.
    const std::optional<std::string>& EventKey() const { return _eventKey; }

    // An event class that does not say what it needs is never sent.
    bool HasNoNull() const override { return false; }
    bool IsKeyValid() const override;
    void LogAnalyticsEvent(ParameterAnalyticsProvider&) const override {}
    void LogAnalyticsEvent(JsonAnalyticsProvider&) const override {}
    void LogAnalyticsEvent(ActivationAnalyticsProvider&) const override {}

protected:
    std::optional<std::string> _eventKey;
};

}  // namespace Quillmoor::Analytics
