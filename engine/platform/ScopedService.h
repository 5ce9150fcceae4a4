// Tests replace a platform service (clock, processes, sound device, display) for a scope:
//
//     zt::platform::FakeClock fake;
//     zt::platform::ScopedService<zt::platform::Clock> useFake(fake);
//
// The guard installs the replacement and puts back what was installed before (normally the
// default) when it goes, also when an assertion leaves the test early. The caller keeps the
// replacement alive while the guard lives.
#pragma once

#include <memory>
#include <utility>

namespace zt::platform {

// The replacement installed for a service, null for its default; the service's accessor
// answers it when there is one.
template <class Service>
Service*& installedService()
{
    static Service* installed = nullptr;
    return installed;
}

// What a service's accessor answers: the installed replacement, else the default, which
// `makeDefault` builds once, when it is first needed.
template <class Service, class MakeDefault>
Service& installedOrDefault(MakeDefault makeDefault)
{
    if (Service* installed = installedService<Service>())
        return *installed;
    static const std::unique_ptr<Service> fallback = makeDefault();
    return *fallback;
}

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
