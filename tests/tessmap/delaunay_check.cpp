#include "delaunay_check.h"

#include <optional>

namespace {

using Wide = __int128;

// a / b with b > 0.
struct Ratio {
  Wide num, den;
};

bool less(const Ratio& a, const Ratio& b) {
  return a.num * b.den < b.num * a.den;
}

}  // namespace

DelaunayEdge classifyEdge(const std::vector<Point>& sites, size_t i, size_t j) {
  const Point a = sites[i], b = sites[j];
  // The circles through a and b have their centres at m + t * n, m the midpoint and
  // n the left normal of a -> b. Site p lies strictly inside the circle of t exactly
  // when alpha - beta * t < 0, with alpha and beta below (both whole numbers).
  const Wide nx = -(b.y - a.y), ny = b.x - a.x;
  std::optional<Ratio> upper;  // t must stay below every left site's bound
  std::optional<Ratio> lower;  // and above every right site's bound
  for (size_t k = 0; k < sites.size(); ++k) {
    if (k == i || k == j) continue;
    const Point p = sites[k];
    const Wide dx = p.x - a.x, dy = p.y - a.y;
    const Wide alpha = Wide(p.x) * p.x + Wide(p.y) * p.y - Wide(a.x) * a.x - Wide(a.y) * a.y -
                       (Wide(a.x) + b.x) * dx - (Wide(a.y) + b.y) * dy;
    const Wide beta = 2 * (nx * dx + ny * dy);
    if (beta == 0) {
      // On the line through a and b: inside every circle when between them.
      if (alpha < 0) return DelaunayEdge::never;
      continue;
    }
    const Ratio bound = beta > 0 ? Ratio{alpha, beta} : Ratio{-alpha, -beta};
    if (beta > 0) {
      if (!upper || less(bound, *upper)) upper = bound;
    } else {
      if (!lower || less(*lower, bound)) lower = bound;
    }
  }
  if (!upper || !lower || less(*lower, *upper)) return DelaunayEdge::certain;
  return less(*upper, *lower) ? DelaunayEdge::never : DelaunayEdge::possible;
}
