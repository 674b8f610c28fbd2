#pragma once

#include <vector>

// Word lists of the demo company: what an automotive spare-parts distributor
// in Turkey sells and to whom. Texts are UTF-8, upper case as the trade
// writes them.
namespace standin::demo::vocabulary {

struct Brand {
    const char* name;
    const char* prefix; // three ASCII letters that start the brand's product codes
    const char* country;
    int tier; // 0 original equipment, 1 OE supplier, 2 aftermarket
};

struct SubCategory {
    const char* code;
    const char* name;
    const char* part; // product name stem
    std::vector<const char*> positions;
    const char* unit;
    double priceLow;
    double priceHigh;
    int minQuantity;
    int carton;
    std::vector<int> brands; // indices into brands()
    bool vehicleSpecific;
};

struct MainCategory {
    const char* code;
    const char* name;
    std::vector<SubCategory> subs;
};

struct VehicleModel {
    const char* model;
    int yearFrom;
    int yearTo;
};

struct VehicleMake {
    const char* make;
    int oemStyle; // how the maker writes its part numbers
    std::vector<VehicleModel> models;
};

struct Province {
    const char* name;
    int plate;
    const char* repCode; // sales representative of the region
    std::vector<const char*> districts;
};

struct Representative {
    const char* code;
    const char* login;
    const char* name;
    const char* region;
};

const std::vector<Brand>& brands();
const std::vector<MainCategory>& categories();
const std::vector<VehicleMake>& vehicles();
const std::vector<Province>& provinces();
const std::vector<Representative>& representatives();
const std::vector<const char*>& surnames();
const std::vector<const char*>& tradeWords();
const std::vector<const char*>& companyForms();
const std::vector<const char*>& streets();
const std::vector<const char*>& productNotes();

} // namespace standin::demo::vocabulary
