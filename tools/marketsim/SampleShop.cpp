#include "marketsim/SampleShop.h"

#include <cstddef>
#include <string>

namespace marketsim {
namespace {

struct SampleModule {
    ShopSection section;
    const char* region;
    const char* prototypeId;
    const char* content;
};

// In layout order. The body's first module is the main column's custom area, as on a shop whose
// seller has decorated before ("{banner}" stands for the address of the earlier banner picture);
// the left column has no recommendation module yet.
const SampleModule kModules[] = {
    {ShopSection::Head, "main", "2", ""},
    {ShopSection::Body, "main", "3",
     "<div style=\"text-align:center\"><p>欢迎光临本店，全场满99元包邮！</p>\r\n"
     "<img src=\"{banner}\"></div>\r\n"},
    {ShopSection::Body, "main", "6", ""},
    {ShopSection::Body, "sub", "3", "<p>客服在线时间：9:00-22:00</p><p>七天无理由退换</p>"},
    {ShopSection::Foot, "main", "4", ""},
};

// Pictures of an earlier decoration (removed by the next publish) and the seller's own photos.
const char* const kPictures[] = {
    "ornamainsale.jpg", "ornamainhot.jpg", "ornaleftqq.gif", "ornaclass新品.jpg",
    "连衣裙实拍1.jpg", "连衣裙实拍2.jpg", "店铺logo.png",
};

struct SampleProduct {
    const char* title;
    const char* oldCategory;  // name of the hand-made category it is in, "" for none
};

// Titles name the goods as sellers do; most contain a category name of the sample template
// (directly or as the part after "-"), a few contain none and stay uncategorised.
const SampleProduct kProducts[] = {
    {"2024夏季新款碎花雪纺连衣裙", "新品上架"},
    {"法式复古方领泡泡袖连衣裙", "新品上架"},
    {"学院风格子连衣裙", ""},
    {"韩版宽松纯棉短袖T恤", "热卖推荐"},
    {"情侣装印花圆领T恤", ""},
    {"亲子装卡通图案T恤", ""},
    {"高腰显瘦A字半身裙", "春季新品"},
    {"百褶中长款半身裙", ""},
    {"秋冬加厚针织开衫女装外套", "清仓特价"},
    {"大码女装宽松连帽卫衣", ""},
    {"男士商务休闲长袖衬衫", "热卖推荐"},
    {"纯棉免烫修身白衬衫", ""},
    {"男装春秋款立领外套", ""},
    {"男装直筒修身牛仔裤", "清仓特价"},
    {"工装风多口袋飞行夹克", ""},
    {"轻薄防风连帽夹克", "新品上架"},
    {"轻便透气网面运动鞋", "热卖推荐"},
    {"经典款休闲跑步运动鞋", ""},
    {"复古平底小白鞋运动鞋", ""},
    {"夏季平底沙滩凉鞋", "春季新品"},
    {"真皮坡跟罗马凉鞋", ""},
    {"冬季加绒保暖鞋靴雪地靴", "清仓特价"},
    {"遮阳棒球帽鸭舌帽子", ""},
    {"针织毛线保暖帽子", ""},
    {"羊绒格子围巾", "热卖推荐"},
    {"真丝印花长款围巾", ""},
    {"时尚配饰珍珠耳环", ""},
    {"防晒冰丝袖套配饰", ""},
    {"简约百搭帆布单肩包", "清仓特价"},
    {"不锈钢真空保温杯", ""},
};

}  // namespace

void FillSampleShop(Shop& shop) {
    auto lock = shop.Lock();
    for (const char* name : kPictures) shop.AddPicture(name, "(a picture of an earlier upload)");
    const std::string bannerUrl = shop.pictures.front().url;

    for (const SampleModule& sample : kModules) {
        ShopModule module;
        module.section = sample.section;
        module.region = sample.region;
        module.prototypeId = sample.prototypeId;
        module.content = sample.content;
        const std::size_t banner = module.content.find("{banner}");
        if (banner != std::string::npos) module.content.replace(banner, 8, bannerUrl);
        shop.AddModule(module);
    }

    const std::string newArrivals = shop.AddCategory("新品上架", "", "").id;
    shop.AddCategory("春季新品", newArrivals, "");
    shop.AddCategory("热卖推荐", "", "");
    shop.AddCategory("清仓特价", "", "");

    // Item ids as the marketplace numbers them: long, not consecutive.
    unsigned long long id = 520113345601ULL;
    for (const SampleProduct& sample : kProducts) {
        const std::string productId = std::to_string(id);
        id += 9173;
        shop.AddProduct(productId, sample.title);
        for (const ShopCategory& category : shop.categories)
            if (category.name == sample.oldCategory) shop.AssignCategory(productId, category.id);
    }
}

}  // namespace marketsim
