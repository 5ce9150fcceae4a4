// Tests replace a platform service (clock, processes, sound device, display) for a scope:
//
//     zt::platform::FakeClock fake;
//     zt::platform::ScopedService<zt::platform::Clock> useFake(fake);
//
// The guard installs the replacement and puts back what was installed before (normally the
// default) when it goes, also when an assertion leaves the test early. The caller keeps the
// replacement alive while the guard lives.
#pragma once

#include <utility>

namespace zt::platform {

// The replacement installed for a service, null for its default. Each service declares and
// defines its own specialisation next to its accessor.
template <class Service>
Service*& installedService();

template <class Service>
class ScopedService {
public:
    explicit ScopedService(Service& replacement)
        : previous(std::exchange(installedService<Service>(), &replacement))
    {
    }
    ~ScopedService() { installedService<Service>() = previous; }

    ScopedService(const ScopedService&) = delete;
    ScopedService& operator=(const ScopedService&) = delete;

private:
    Service* previous;
};

} // namespace zt::platform
