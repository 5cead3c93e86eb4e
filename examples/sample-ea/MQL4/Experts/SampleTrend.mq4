//+------------------------------------------------------------------+
//| SampleTrend.mq4                                                  |
//| A small moving-average crossover expert: the sample product of   |
//| eapack. It opens one position at a time and trails its stop.     |
//+------------------------------------------------------------------+
#property copyright "Example Trading Tools"
#property link      "https://www.example.com"
#property version   "1.20"
#property strict

input int    FastPeriod   = 12;     // fast moving average
input int    SlowPeriod   = 48;     // slow moving average
input double Lots         = 0.10;   // position size
input int    StopLoss     = 400;    // points
input int    TrailingStop = 250;    // points, 0 = off
input int    Magic        = 720415; // marks this expert's orders

int OnInit()
  {
   if(FastPeriod >= SlowPeriod)
     {
      Print("SampleTrend: FastPeriod must be smaller than SlowPeriod");
      return(INIT_PARAMETERS_INCORRECT);
     }
   return(INIT_SUCCEEDED);
  }

int OpenPosition()
  {
   for(int i = OrdersTotal() - 1; i >= 0; i--)
      if(OrderSelect(i, SELECT_BY_POS) && OrderSymbol() == Symbol() && OrderMagicNumber() == Magic)
         return(OrderTicket());
   return(-1);
  }

void Trail(int ticket)
  {
   if(TrailingStop <= 0 || !OrderSelect(ticket, SELECT_BY_TICKET))
      return;
   double distance = TrailingStop * Point;
   if(OrderType() == OP_BUY && Bid - OrderOpenPrice() > distance && OrderStopLoss() < Bid - distance)
      bool ok = OrderModify(ticket, OrderOpenPrice(), NormalizeDouble(Bid - distance, Digits), OrderTakeProfit(), 0);
   if(OrderType() == OP_SELL && OrderOpenPrice() - Ask > distance &&
      (OrderStopLoss() == 0 || OrderStopLoss() > Ask + distance))
      bool ok = OrderModify(ticket, OrderOpenPrice(), NormalizeDouble(Ask + distance, Digits), OrderTakeProfit(), 0);
  }

void OnTick()
  {
   double fastNow  = iMA(NULL, 0, FastPeriod, 0, MODE_EMA, PRICE_CLOSE, 1);
   double slowNow  = iMA(NULL, 0, SlowPeriod, 0, MODE_EMA, PRICE_CLOSE, 1);
   double fastPrev = iMA(NULL, 0, FastPeriod, 0, MODE_EMA, PRICE_CLOSE, 2);
   double slowPrev = iMA(NULL, 0, SlowPeriod, 0, MODE_EMA, PRICE_CLOSE, 2);

   int ticket = OpenPosition();
   if(ticket >= 0)
     {
      Trail(ticket);
      return;
     }
   if(fastPrev <= slowPrev && fastNow > slowNow)
      ticket = OrderSend(Symbol(), OP_BUY, Lots, Ask, 3, NormalizeDouble(Ask - StopLoss * Point, Digits), 0,
                         "SampleTrend", Magic, 0, clrDodgerBlue);
   else if(fastPrev >= slowPrev && fastNow < slowNow)
      ticket = OrderSend(Symbol(), OP_SELL, Lots, Bid, 3, NormalizeDouble(Bid + StopLoss * Point, Digits), 0,
                         "SampleTrend", Magic, 0, clrOrangeRed);
  }
//+------------------------------------------------------------------+
