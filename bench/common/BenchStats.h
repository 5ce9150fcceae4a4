// Measuring ours against a peer in one run: the two are timed in turn, round after round, so
// whatever else the machine does falls on both alike; each is summed up by its median and its
// spread over the rounds, and a goal is judged on the medians.
#pragma once

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace benchstats {

struct Summary {
    double median = 0;
    double low = 0;  // fastest round
    double high = 0; // slowest round
    size_t rounds = 0;
};

inline Summary summarize(std::vector<double> samples)
{
    Summary s;
    if (samples.empty())
        return s;
    std::sort(samples.begin(), samples.end());
    const size_t n = samples.size();
    s.median = n % 2 ? samples[n / 2] : (samples[n / 2 - 1] + samples[n / 2]) / 2;
    s.low = samples.front();
    s.high = samples.back();
    s.rounds = n;
    return s;
}

// Runs every task once per round, in turn, for `rounds` rounds; each task returns its own
// measurement (a time or a rate). One summary per task, in the order given.
inline std::vector<Summary> interleave(int rounds, const std::vector<std::function<double()>>& tasks)
{
    std::vector<std::vector<double>> samples(tasks.size());
    for (int r = 0; r < rounds; ++r)
        for (size_t t = 0; t < tasks.size(); ++t)
            samples[t].push_back(tasks[t]());
    std::vector<Summary> out;
    for (auto& s : samples)
        out.push_back(summarize(std::move(s)));
    return out;
}

using Clock = std::chrono::steady_clock;

// Milliseconds from `start` until now.
inline double since(Clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// Milliseconds one call of `work` takes.
template <typename Work>
double timed(Work work)
{
    const auto start = Clock::now();
    work();
    return since(start);
}

// Calls of a command that cannot run back to back, because each needs its start state set up
// again, untimed, in between: every call is timed alone. Its median call stands for the batch,
// so a call the machine happened to stall does not.
struct Batch {
    double total = 0; // milliseconds
    std::vector<double> calls;

    template <typename Work>
    void add(Work work)
    {
        calls.push_back(timed(work));
        total += calls.back();
    }
    double medianCall() const { return summarize(calls).median; }
};

// Seconds per call of `work`, timed over a batch of `repeats` calls.
inline double secondsPerCall(int repeats, const std::function<void()>& work)
{
    using clock = std::chrono::steady_clock;
    const auto start = clock::now();
    for (int i = 0; i < repeats; ++i)
        work();
    return std::chrono::duration<double>(clock::now() - start).count() / repeats;
}

// Seconds per call of each of `works`, which take turns call by call until each has run for at
// least `seconds`: a busy moment of the machine falls on all of them alike. Every other turn
// goes backwards, so none of them always runs first or always follows the same one.
inline std::vector<double> secondsPerCallInTurn(double seconds, const std::vector<std::function<void()>>& works)
{
    using clock = std::chrono::steady_clock;
    std::vector<double> spent(works.size());
    std::vector<long> calls(works.size());
    if (works.empty())
        return spent;
    for (bool forwards = true; *std::min_element(spent.begin(), spent.end()) < seconds; forwards = !forwards)
        for (size_t i = 0; i < works.size(); ++i) {
            const size_t w = forwards ? i : works.size() - 1 - i;
            const auto start = clock::now();
            works[w]();
            spent[w] += std::chrono::duration<double>(clock::now() - start).count();
            ++calls[w];
        }
    for (size_t w = 0; w < works.size(); ++w)
        spent[w] /= double(calls[w]);
    return spent;
}

// How many calls make a batch of at least `seconds`, so one round is long enough to time.
inline int repeatsFor(double seconds, const std::function<void()>& work)
{
    int repeats = 1;
    while (repeats < (1 << 24) && secondsPerCall(repeats, work) * repeats < seconds)
        repeats *= 2;
    return repeats;
}

// "12.3 (11.9-13.0)": the median with the fastest and slowest round, scaled by `factor`.
inline std::string describe(const Summary& s, double factor = 1, const char* format = "%.1f")
{
    char median[32], low[32], high[32];
    std::snprintf(median, sizeof median, format, s.median * factor);
    std::snprintf(low, sizeof low, format, s.low * factor);
    std::snprintf(high, sizeof high, format, s.high * factor);
    return std::string(median) + " (" + low + "-" + high + ")";
}

} // namespace benchstats
