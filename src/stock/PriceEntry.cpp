#include "stock/PriceEntry.h"

#include "base/Rounding.h"

namespace gabrolix::stock {

namespace {

// A unit price from a total; none without a positive quantity.
double Unit(double total, double m)
{
    return m > 0 ? R2(total / m) : 0.0;
}

// The net part of a gross amount.
double NetOfGross(double gross, double rate)
{
    return R2(gross / (rate + 100.0) * 100.0);
}

// The net fields set: the VAT and the gross fields follow.
PriceFields FollowNet(PriceFields p, double m, double rate)
{
    p.afa = AfaOf(p.nettoOsszar, rate);
    p.bruttoOsszar = p.nettoOsszar + p.afa;
    p.bruttoEgysegar = Unit(p.bruttoOsszar, m);
    return p;
}

// The gross fields set: the net fields and the VAT follow.
PriceFields FollowGross(PriceFields p, double m, double rate)
{
    p.nettoOsszar = NetOfGross(p.bruttoOsszar, rate);
    p.nettoEgysegar = Unit(p.nettoOsszar, m);
    p.afa = p.bruttoOsszar - p.nettoOsszar;
    return p;
}

// The net total set: VAT and gross as the ledger's walk values an issue row.
PriceFields FollowNetAsLedger(PriceFields p, double m, double rate)
{
    p.nettoOsszar = RoundHalfEven(p.nettoOsszar, 4) + 0.0;
    p.afa = RoundHalfEven(p.nettoOsszar / 100 * rate, 4) + 0.0;
    p.bruttoOsszar = RoundHalfEven(p.nettoOsszar + p.afa, 4) + 0.0;
    p.bruttoEgysegar = Unit(p.bruttoOsszar, m);
    return p;
}

}  // namespace

double R2(double x)
{
    return RoundHalfEven(x, 2);
}

double AfaOf(double netto, double rate)
{
    return RoundHalfEven(netto * rate, 0) / 100.0;
}

PriceFields FromNettoEgysegar(double m, double nettoEgysegar, double rate)
{
    return FollowNet({.nettoEgysegar = nettoEgysegar, .nettoOsszar = R2(m * nettoEgysegar)}, m, rate);
}

PriceFields FromBruttoEgysegar(double m, double bruttoEgysegar, double rate)
{
    return FollowGross({.bruttoEgysegar = bruttoEgysegar, .bruttoOsszar = m * bruttoEgysegar}, m, rate);
}

PriceFields FromNettoOsszar(double m, double nettoOsszar, double rate)
{
    return FollowNet({.nettoEgysegar = Unit(nettoOsszar, m), .nettoOsszar = nettoOsszar}, m, rate);
}

PriceFields FromBruttoOsszar(double m, double bruttoOsszar, double rate)
{
    return FollowGross({.bruttoEgysegar = Unit(bruttoOsszar, m), .bruttoOsszar = bruttoOsszar}, m, rate);
}

PriceFields IssueFromNettoEgysegar(double m, double nettoEgysegar, double rate, bool stored)
{
    const double netto = m * nettoEgysegar;
    return FollowNetAsLedger({.nettoEgysegar = nettoEgysegar, .nettoOsszar = stored ? R2(netto) : netto}, m, rate);
}

PriceFields IssueFromNettoOsszar(double m, double nettoOsszar, double rate)
{
    return FollowNetAsLedger({.nettoEgysegar = Unit(nettoOsszar, m), .nettoOsszar = nettoOsszar}, m, rate);
}

}  // namespace gabrolix::stock
