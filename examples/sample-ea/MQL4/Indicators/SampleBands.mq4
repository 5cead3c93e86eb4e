//+------------------------------------------------------------------+
//| SampleBands.mq4                                                  |
//| Moving average with bands at a multiple of the average true      |
//| range; part of the eapack sample product.                        |
//+------------------------------------------------------------------+
#property copyright "Example Trading Tools"
#property link      "https://www.example.com"
#property version   "1.20"
#property strict
#property indicator_chart_window
#property indicator_buffers 3
#property indicator_color1 clrDodgerBlue
#property indicator_color2 clrSilver
#property indicator_color3 clrSilver

input int    MaPeriod   = 20;
input int    AtrPeriod  = 14;
input double Multiplier = 2.0;

double Middle[];
double Upper[];
double Lower[];

int OnInit()
  {
   SetIndexBuffer(0, Middle);
   SetIndexBuffer(1, Upper);
   SetIndexBuffer(2, Lower);
   SetIndexLabel(0, "Middle");
   SetIndexLabel(1, "Upper");
   SetIndexLabel(2, "Lower");
   IndicatorShortName("SampleBands(" + IntegerToString(MaPeriod) + ")");
   return(INIT_SUCCEEDED);
  }

int OnCalculate(const int rates_total, const int prev_calculated, const datetime &time[],
                const double &open[], const double &high[], const double &low[], const double &close[],
                const long &tick_volume[], const long &volume[], const int &spread[])
  {
   int start = prev_calculated > 0 ? rates_total - prev_calculated : rates_total - MathMax(MaPeriod, AtrPeriod) - 1;
   for(int i = start; i >= 0; i--)
     {
      double ma  = iMA(NULL, 0, MaPeriod, 0, MODE_SMA, PRICE_CLOSE, i);
      double atr = iATR(NULL, 0, AtrPeriod, i);
      Middle[i] = ma;
      Upper[i]  = ma + Multiplier * atr;
      Lower[i]  = ma - Multiplier * atr;
     }
   return(rates_total);
  }
//+------------------------------------------------------------------+
