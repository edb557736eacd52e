// Median, high percentile and worst of a set of timings.
#pragma once

#include <algorithm>
#include <cmath>
#include <vector>

namespace bench {

struct Summary {
  double median = 0;
  double p90 = 0;
  double worst = 0;
  double mean = 0;
};

// Takes the samples by value because it sorts them; the caller's order stays as it was. No samples
// give all zeros.
inline Summary summarize(std::vector<double> samples) {
  Summary s;
  if (samples.empty()) return s;
  std::sort(samples.begin(), samples.end());
  const size_t n = samples.size();
  s.median = n % 2 == 1 ? samples[n / 2] : (samples[n / 2 - 1] + samples[n / 2]) / 2;
  // Nearest rank: 10 samples give ceil(9) - 1 = index 8, the ninth smallest; 5 give index 4, the
  // worst.
  s.p90 = samples[std::min(n - 1, static_cast<size_t>(std::ceil(0.9 * n)) - 1)];
  s.worst = samples.back();
  double sum = 0;
  for (double v : samples) sum += v;
  s.mean = sum / static_cast<double>(n);
  return s;
}

}  // namespace bench
