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
    PriceFields p;
    p.nettoEgysegar = nettoEgysegar;
    p.nettoOsszar = R2(m * nettoEgysegar);
    p.afa = AfaOf(p.nettoOsszar, rate);
    p.bruttoOsszar = p.nettoOsszar + p.afa;
    p.bruttoEgysegar = Unit(p.bruttoOsszar, m);
    return p;
}

PriceFields FromBruttoEgysegar(double m, double bruttoEgysegar, double rate)
{
    PriceFields p;
    p.bruttoEgysegar = bruttoEgysegar;
    p.bruttoOsszar = m * bruttoEgysegar;
    p.nettoOsszar = NetOfGross(p.bruttoOsszar, rate);
    p.nettoEgysegar = Unit(p.nettoOsszar, m);
    p.afa = p.bruttoOsszar - p.nettoOsszar;
    return p;
}

PriceFields FromNettoOsszar(double m, double nettoOsszar, double rate)
{
    PriceFields p;
    p.nettoOsszar = nettoOsszar;
    p.nettoEgysegar = Unit(nettoOsszar, m);
    p.afa = AfaOf(nettoOsszar, rate);
    p.bruttoOsszar = nettoOsszar + p.afa;
    p.bruttoEgysegar = Unit(p.bruttoOsszar, m);
    return p;
}

PriceFields FromBruttoOsszar(double m, double bruttoOsszar, double rate)
{
    PriceFields p;
    p.bruttoOsszar = bruttoOsszar;
    p.bruttoEgysegar = Unit(bruttoOsszar, m);
    p.nettoOsszar = NetOfGross(bruttoOsszar, rate);
    p.nettoEgysegar = Unit(p.nettoOsszar, m);
    p.afa = bruttoOsszar - p.nettoOsszar;
    return p;
}

}  // namespace gabrolix::stock
